// Qt's own texts in Chinese whatever the locale: a message box's button and the monitor's
// standard context menu, as the window shows them.
#include "qt_texts.h"

#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

class TestQtTexts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY(tvk58::InstallQtTexts());
    }

    void messageBoxSaysOkInChinese() {
        QMessageBox box(QMessageBox::Information, "t", "x", QMessageBox::Ok);
        QCOMPARE(box.button(QMessageBox::Ok)->text(), QString("确定"));
    }

    void standardMenuInChinese() {
        QPlainTextEdit edit("text");
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (const QAction* a : menu->actions()) {
            texts << a->text().section('\t', 0, 0); // without the shortcut's column
        }
        QVERIFY2(texts.contains("复制(&C)"), qPrintable(texts.join(" | ")));
        QVERIFY2(texts.contains("全选"), qPrintable(texts.join(" | ")));
    }
};

QTEST_MAIN(TestQtTexts)
#include "test_qt_texts.moc"
