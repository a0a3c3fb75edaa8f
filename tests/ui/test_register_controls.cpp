// The window's side of the register table: every control and button once, reply kinds that each
// lead back to one register, and a list control exactly where the register has entries.
#include "register_controls.h"

#include <QSet>
#include <QTest>

using namespace tvk58;

class TestRegisterControls : public QObject {
    Q_OBJECT
private slots:
    void namesAreUnique() {
        // Filled across all registers, so a name used twice fails whether the two uses are in one
        // row or in different ones.
        QSet<QString> objects;
        int reads = 0;
        QSet<int> kinds;
        for (const auto& row : regs::kRegisters) {
            const ui::ControlRow& c = ui::ControlsOf(row);
            QCOMPARE(c.reg, row.reg);
            const std::array<std::string_view, 5> names = {c.frame, c.control, c.readButton, c.set[0].button,
                                                           c.set[1].button};
            for (auto name : names) {
                // An empty name means the register lacks that control or button; several rows may
                // have one, so it is no duplicate.
                if (name.empty()) {
                    continue;
                }
                const QString n = QString::fromUtf8(name.data(), qsizetype(name.size()));
                QVERIFY2(!objects.contains(n), qPrintable(n));
                objects.insert(n);
            }
            if (!c.readButton.empty()) {
                ++reads;
                QVERIFY(c.readKind > 0);
                kinds.insert(c.readKind);
                // Compares addresses, so row must stay a reference into kRegisters; a copy would
                // fail even with equal contents.
                QCOMPARE(ui::FindByReplyKind(c.readKind), &row);
            }
            for (const auto& b : c.set) {
                // Kind 0 marks a button without a reply kind of its own, and looking it up gives
                // null.
                if (b.replyKind != 0) {
                    kinds.insert(b.replyKind);
                    QCOMPARE(ui::FindByReplyKind(b.replyKind), &row);
                }
            }
            const bool listControl = c.kind == ui::ControlKind::List || c.kind == ui::ControlKind::EditableList;
            // Holds both ways: a list without entries fails, and so do entries on a text box.
            QCOMPARE(listControl, !row.entries.empty());
            QCOMPARE(c.kind == ui::ControlKind::NoControl, c.control.empty());
        }
        // Every read button stores its own kind; the reset's write adds kind 4.
        QCOMPARE(kinds.size(), reads + 1);
        QVERIFY(kinds.contains(4));
    }

    void lookups() {
        QCOMPARE(ui::ControlsOf(*regs::FindRegister(0x0004)).control, std::string_view("tadjust"));
        QCOMPARE(ui::FindByReplyKind(2)->reg, std::uint16_t(0x0000));
        QCOMPARE(ui::FindByReplyKind(4)->reg, std::uint16_t(0x0109));
        // Kinds that belong to no register must give null, including 1, which lies just below a
        // used kind.
        QVERIFY(ui::FindByReplyKind(0) == nullptr);
        QVERIFY(ui::FindByReplyKind(-1) == nullptr);
        QVERIFY(ui::FindByReplyKind(1) == nullptr);
    }
};

QTEST_GUILESS_MAIN(TestRegisterControls)
#include "test_register_controls.moc"
