// The register table and the module's own lists: what every other room relies on being consistent.
#include "register_table.h"

#include <QSet>
#include <QTest>

using namespace tvk58;

class TestRegisterTable : public QObject {
    Q_OBJECT
private slots:
    // Walks the table once and checks more than the names: caption, list entries, range and
    // settings of each row have to fit together, so a new row that is only half filled in fails
    // here.
    void namesAreUnique() {
        QSet<QString> fields;
        for (const auto& row : regs::kRegisters) {
            const QString name = QString::fromUtf8(row.name.data(), qsizetype(row.name.size()));
            QVERIFY2(!fields.contains(name), row.name.data());
            fields.insert(name);
            // A register with a value has a name for people; only a command register has none.
            QCOMPARE(row.caption.empty(), !regs::Readable(row));
            const bool listDecode = row.decode == regs::Decode::ListPosition || row.decode == regs::Decode::SensorType;
            // Both directions count: a list decode needs entries to pick from, and a row decoded
            // any other way must not carry them.
            QCOMPARE(listDecode, !row.entries.empty());
            for (const auto& s : row.set) {
                const bool textEncoding = s.encoding == regs::Encode::Tenths ||
                                          s.encoding == regs::Encode::WholeNumber ||
                                          s.encoding == regs::Encode::SignedWord;
                if (textEncoding) {
                    // A typed number needs limits to be refused by, so a row with one of these
                    // three encodings must have its range switched on and min below max.
                    QVERIFY2(row.range.checked && row.range.min < row.range.max, row.name.data());
                }
            }
            // A second setting is the other half of an on/off pair.
            QVERIFY(row.set[1].encoding == regs::Encode::None || row.set[1].encoding == regs::Encode::Fixed);
        }
    }

    void lookups() {
        QCOMPARE(regs::FindRegister(0x0004)->name, std::string_view("sensor-calibration"));
        QVERIFY(regs::FindRegister(0x0002) == nullptr);
        QCOMPARE(regs::FindByName("resistance")->reg, std::uint16_t(0x0050));
        QVERIFY(regs::FindByName("RESDATA") == nullptr);
        QVERIFY(regs::Readable(*regs::FindRegister(module::kRegTemperature)));
        QVERIFY(!regs::Readable(*regs::FindRegister(module::kRegReset)));
        QVERIFY(!regs::Readable(*regs::FindRegister(module::kRegRestart)));
    }

    void sensorCodes() {
        // Position to code and back must give the same position for 0 to 11, which also means that
        // no two positions share a code.
        for (int p = 0; p < 12; ++p) {
            QCOMPARE(int(module::SensorPositionOfCode(*module::SensorCodeOfPosition(p))), p);
        }
        QCOMPARE(int(*module::SensorCodeOfPosition(2)), 0x10);  // K
        QCOMPARE(int(*module::SensorCodeOfPosition(10)), 0x1E); // RES
        // A byte that is no sensor code gives -1. The other direction returns an empty optional
        // for a position outside 0 to 11.
        QCOMPARE(int(module::SensorPositionOfCode(0x05)), -1);
        QVERIFY(!module::SensorCodeOfPosition(12));
        QVERIFY(!module::SensorCodeOfPosition(-1));
        QCOMPARE(module::BaudOfPosition(5), 9600);
        QCOMPARE(module::BaudOfPosition(11), 115200);
        // One past the last speed gives 0, which callers can tell from a real rate.
        QCOMPARE(module::BaudOfPosition(12), 0);
    }
};

QTEST_GUILESS_MAIN(TestRegisterTable)
#include "test_register_table.moc"
