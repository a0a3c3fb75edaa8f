// The register frames' buttons and the reply handlers, all driven by the register table. What a
// value means on the wire is decided in values.h; here it only meets the controls.
#include "frm_main.h"

#include "lamp.h"
#include "message_box.h"
#include "number_text.h"
#include "register_controls.h"
#include "user_text.h"
#include "values.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

namespace tvk58 {

namespace {

QString fromView(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The position a list set button writes, or -1. The protocol list can be typed into; what it
// shows then is no entry, so only a selection that is still shown counts.
int selectedPosition(const QComboBox* list) {
    const int position = list->currentIndex();
    if (position < 0 || (list->isEditable() && list->currentText() != list->itemText(position))) {
        return -1;
    }
    return position;
}

} // namespace

QWidget* frmMain::ValueControl(const regs::RegisterRow& row) const {
    const std::string_view name = ui::ControlsOf(row).control;
    if (name.empty()) {
        return nullptr;
    }
    return findChild<QWidget*>(fromView(name));
}

std::optional<std::uint8_t> frmMain::StationOrSay() {
    const auto station = StationByte(m_Slaveaddr->text().toStdString());
    if (!station) {
        ShowMessage(this, Translated(station.text), QMessageBox::Information);
    }
    return station.value;
}

void frmMain::EmptyControl(const regs::RegisterRow& row) {
    QWidget* control = ValueControl(row);
    const ui::Empty empty = ui::ControlsOf(row).empty;
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        if (empty == ui::Empty::EmptyText) {
            edit->clear();
        } else if (empty == ui::Empty::Blank) {
            edit->setText(" ");
        }
    } else if (auto* list = qobject_cast<QComboBox*>(control); list && empty == ui::Empty::NoSelection) {
        list->setCurrentIndex(-1);
    }
}

void frmMain::ReadClick(const regs::RegisterRow& row, RequestSource source) {
    const auto station = StationOrSay();
    if (!station) {
        return;
    }
    EmptyControl(row);
    m_ReplyKind = ui::ControlsOf(row).readKind;
    SendRequest(ReadRequest(*station, row, source));
}

void frmMain::RequestRead(std::uint16_t reg, RequestSource source) {
    const regs::RegisterRow* row = regs::FindRegister(reg);
    if (!row || !regs::Readable(*row)) {
        return;
    }
    if (source == RequestSource::Poller) {
        // A poller reads in the background: it opens no box, reads nothing while a search owns
        // the port, and adds no read of a register whose last read still waits, so that polls
        // never pile up on a slow line.
        const auto station = StationByte(m_Slaveaddr->text().toStdString());
        if (!station || !m_oComm->PortOpen() || Scanning() || m_ReplyKind == -1 || m_requests.Waiting(source, *row)) {
            return;
        }
    }
    ReadClick(*row, source);
}

void frmMain::ReadAll() {
    // One run at a time: a second press while the first still reads would only read it all twice.
    if (m_requests.Waiting(RequestSource::ReadAll)) {
        return;
    }
    // Said once, as one read button would say it, rather than once for every value.
    if (!StationOrSay() || !PortOpenOrSay()) {
        return;
    }
    for (const regs::RegisterRow* row : m_frameRows) {
        if (regs::Readable(*row) && (!ui::ControlsOf(*row).hidden || m_advanced)) {
            ReadClick(*row, RequestSource::ReadAll);
        }
    }
}

void frmMain::SetClick(const regs::RegisterRow& row, std::size_t which) {
    // Everything is checked before anything changes: a refused click sends nothing and leaves the
    // reply kind of the previous click in force.
    QWidget* control = ValueControl(row);
    QString text;
    int position = -1;
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        text = edit->text();
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
        position = selectedPosition(list);
    }
    const auto word = EncodeValue(row, row.set[which], text.toStdString(), position);
    if (!word) {
        const auto icon = word.error == ValueError::NoSelection ? QMessageBox::NoIcon : QMessageBox::Information;
        ShowMessage(this, Translated(word.text), icon);
        // A refused click sends nothing, and the refused text is not left standing as if the
        // module held it: the box shows again what the module last said it holds.
        auto* edit = qobject_cast<QLineEdit*>(control);
        if (const auto held = m_moduleText.find(&row); edit && held != m_moduleText.end()) {
            edit->setText(held->second);
        }
        return;
    }
    const auto station = StationOrSay();
    if (!station) {
        return;
    }
    m_ReplyKind = ui::ControlsOf(row).set[which].replyKind;
    Request request;
    request.frame = BuildRequestFrame(WriteText(*station, row, *word.value)).value_or(Bytes{});
    request.kind = m_ReplyKind;
    request.row = &row;
    request.write = true;
    SendRequest(std::move(request));
}

void frmMain::HandleReply(const regs::RegisterRow& row, std::uint32_t at) {
    const Decoded value = DecodeValue(row, m_RecvBytes);
    const Shown shown = ShownOf(value);
    QWidget* control = ValueControl(row);
    switch (shown.what) {
    case Shown::What::Unchanged:
        break;
    case Shown::What::Text:
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->setText(value.kind == Decoded::Kind::SensorFault ? TranslatedText(kErrorMark)
                                                                   : QString::fromStdString(shown.text));
            m_moduleText[&row] = edit->text();
        }
        // The number as shown, for whoever follows a measurement; the error mark is no number.
        if (std::find(module::kMeasurements.begin(), module::kMeasurements.end(), row.reg) !=
            module::kMeasurements.end()) {
            if (value.kind == Decoded::Kind::Number) {
                emit ValueShown(row.reg, *value.Number(), at);
            }
        }
        break;
    case Shown::What::Select:
    case Shown::What::SelectNothing:
        if (auto* list = qobject_cast<QComboBox*>(control)) {
            list->setCurrentIndex(shown.what == Shown::What::Select ? shown.position : -1);
            if (list == m_bt) {
                bt_Rule();
            }
        }
        break;
    case Shown::What::LampColour:
        m_autosenden->setFillValue(shown.colour);
        break;
    case Shown::What::ResetConfirmed:
        ShowMessage(this, tr("复位成功"), QMessageBox::NoIcon);
        break;
    }
}

} // namespace tvk58
