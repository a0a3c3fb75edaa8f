// The port list: a combo box that lets its owner bring the entries up to date just before the
// user sees them, so that an adapter plugged in a moment ago is there to pick.
#pragma once

#include <QComboBox>

#include <functional>
#include <utility>

namespace tvk58 {

class PortList : public QComboBox {
public:
    using QComboBox::QComboBox;

    void SetBeforePopup(std::function<void()> beforePopup) { m_beforePopup = std::move(beforePopup); }

    void showPopup() override {
        if (m_beforePopup) {
            m_beforePopup();
        }
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_beforePopup;
};

} // namespace tvk58
