// The register table and the module's own lists: what every other room relies on being consistent.
#include "register_table.h"

#include <QSet>
#include <QTest>

using namespace tvk58;

class TestRegisterTable : public QObject {
    Q_OBJECT
private slots:
    void namesAreUnique() {
        QSet<QString> objects;
        QSet<QString> fields;
        int reads = 0;
        QSet<int> kinds;
        for (const auto& row : regs::kRegisters) {
            QVERIFY2(!fields.contains(QString::fromUtf8(row.name.data(), qsizetype(row.name.size()))), row.name.data());
            fields.insert(QString::fromUtf8(row.name.data(), qsizetype(row.name.size())));
            std::array<std::string_view, 4> names = {row.control, row.readButton, row.set[0].button, row.set[1].button};
            for (auto name : names) {
                if (name.empty()) {
                    continue;
                }
                const QString n = QString::fromUtf8(name.data(), qsizetype(name.size()));
                QVERIFY2(!objects.contains(n), qPrintable(n));
                objects.insert(n);
            }
            if (!row.readButton.empty()) {
                ++reads;
                QVERIFY(row.readKind > 0);
            }
            if (row.decode != regs::Decode::None) {
                kinds.insert(row.readKind);
            }
            const bool listControl = row.kind == regs::ControlKind::List || row.kind == regs::ControlKind::EditableList;
            QCOMPARE(listControl, !row.entries.empty());
            for (const auto& b : row.set) {
                const bool textEncoding = b.encoding == regs::Encode::Tenths ||
                                          b.encoding == regs::Encode::WholeNumber ||
                                          b.encoding == regs::Encode::SignedWord;
                if (!b.button.empty() && textEncoding) {
                    QVERIFY2(row.range.checked && row.range.min < row.range.max, row.name.data());
                }
            }
        }
        // Every read button stores its own kind; the reset's write adds kind 4.
        QCOMPARE(kinds.size(), reads + 1);
        QVERIFY(kinds.contains(4));
    }

    void lookups() {
        QCOMPARE(regs::FindRegister(0x0004)->control, std::string_view("tadjust"));
        QVERIFY(regs::FindRegister(0x0002) == nullptr);
        QCOMPARE(regs::FindByReplyKind(2)->reg, std::uint16_t(0x0000));
        QCOMPARE(regs::FindByReplyKind(4)->reg, std::uint16_t(0x0109));
        QVERIFY(regs::FindByReplyKind(0) == nullptr);
        QVERIFY(regs::FindByReplyKind(-1) == nullptr);
        QVERIFY(regs::FindByReplyKind(1) == nullptr);
        QCOMPARE(regs::FindByName("resistance")->reg, std::uint16_t(0x0050));
    }

    void sensorCodes() {
        for (int p = 0; p < 12; ++p) {
            QCOMPARE(int(module::SensorPositionOfCode(*module::SensorCodeOfPosition(p))), p);
        }
        QCOMPARE(int(*module::SensorCodeOfPosition(2)), 0x10);  // K
        QCOMPARE(int(*module::SensorCodeOfPosition(10)), 0x1E); // RES
        QCOMPARE(int(module::SensorPositionOfCode(0x05)), -1);
        QVERIFY(!module::SensorCodeOfPosition(12));
        QVERIFY(!module::SensorCodeOfPosition(-1));
        QCOMPARE(module::BaudOfPosition(5), 9600);
        QCOMPARE(module::BaudOfPosition(11), 115200);
        QCOMPARE(module::BaudOfPosition(12), 0);
    }
};

QTEST_GUILESS_MAIN(TestRegisterTable)
#include "test_register_table.moc"
