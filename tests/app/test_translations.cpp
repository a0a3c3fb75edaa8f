// Every text the programs' sources hand to the translation has a finished English translation in
// the committed translation file: lupdate is run over the sources into a scratch file (by the same
// script a developer runs) and each of its texts is looked up in the committed one. A new tr() text
// without its English fails here, as does a translation that loses a %1 or the line break or
// separator its text is joined by.
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

struct Message {
    QString translation;
    bool finished = false;
};
using Catalogue = QMap<QPair<QString, QString>, Message>; // (context, source) -> translation

// A text of a translation file, with the characters the format writes as <byte value="xd"/>.
QString readText(QXmlStreamReader& xml) {
    QString text;
    const QString end = xml.name().toString();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters()) {
            text += xml.text();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("byte")) {
            text += QChar(xml.attributes().value("value").toString().mid(1).toUInt(nullptr, 16));
        } else if (xml.isEndElement() && xml.name() == end) {
            break;
        }
    }
    return text;
}

Catalogue readCatalogue(const QString& path, QString* error) {
    Catalogue catalogue;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + ": " + file.errorString();
        return catalogue;
    }
    QXmlStreamReader xml(&file);
    QString context, source;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
                catalogue.insert({context, source}, message);
            }
            continue;
        }
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            source.clear();
            message = {};
        } else if (xml.name() == QLatin1String("source")) {
            source = readText(xml);
        } else if (xml.name() == QLatin1String("translation")) {
            const QString type = xml.attributes().value("type").toString();
            message.translation = readText(xml);
            message.finished = type.isEmpty() && !message.translation.isEmpty();
        }
    }
    if (xml.hasError()) {
        *error = path + ": " + xml.errorString();
    }
    return catalogue;
}

QStringList placeholders(const QString& text) {
    QStringList found;
    for (const auto& m : QRegularExpression("%\\d").globalMatch(text)) {
        found << m.captured();
    }
    found.sort();
    return found;
}

// What a text is joined to its neighbours by: a line break or a separator at either end. Chinese
// writes the colon full width and opens an aside with a full-width parenthesis where English puts
// a space before its own.
QString edges(QString text) {
    static const QRegularExpression ends(R"(^([\r\n :]*).*?([\r\n :]*)$)",
                                         QRegularExpression::DotMatchesEverythingOption);
    text.replace(QStringLiteral("："), QStringLiteral(":"));
    if (text.startsWith(QStringLiteral("（"))) {
        text.replace(0, 1, QStringLiteral(" ("));
    }
    const auto m = ends.match(text);
    return m.captured(1) + "|" + m.captured(2);
}

QString named(const QPair<QString, QString>& key) {
    return key.first + " \"" + key.second + "\"";
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT

    Catalogue fromSources;
    Catalogue committed;

private slots:
    void initTestCase() {
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString fresh = scratch.filePath("fresh.ts");
        QProcess lupdate;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LUPDATE", TVK58_LUPDATE);
        lupdate.setProcessEnvironment(env);
        lupdate.start("bash", {TVK58_SOURCE_DIR "/scripts/update-translations.sh", fresh});
        QVERIFY(lupdate.waitForFinished(60000));
        QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
                 lupdate.readAllStandardError().constData());
        QString error;
        fromSources = readCatalogue(fresh, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        committed = readCatalogue(TVK58_SOURCE_DIR "/translations/tvk58_en.ts", &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The window's captions alone are more than a hundred: an empty scan is a broken scan.
        QVERIFY(fromSources.size() > 100);
    }

    void everySourceTextIsTranslated() {
        QStringList missing;
        for (auto it = fromSources.cbegin(); it != fromSources.cend(); ++it) {
            const auto found = committed.constFind(it.key());
            if (found == committed.cend()) {
                missing << "not in the file: " + named(it.key());
            } else if (!found->finished) {
                missing << "unfinished: " + named(it.key());
            }
        }
        QVERIFY2(
            missing.isEmpty(),
            qPrintable("run scripts/update-translations.sh and translate:\n" + missing.join('\n')));
    }

    void noTranslationOfATextGone() {
        QStringList stale;
        for (auto it = committed.cbegin(); it != committed.cend(); ++it) {
            if (!fromSources.contains(it.key())) {
                stale << named(it.key());
            }
        }
        QVERIFY2(stale.isEmpty(),
                 qPrintable("run scripts/update-translations.sh:\n" + stale.join('\n')));
    }

    void translationsKeepPlaceholdersAndJoints() {
        QStringList broken;
        for (auto it = committed.cbegin(); it != committed.cend(); ++it) {
            const QString& source = it.key().second;
            const QString& english = it->translation;
            if (placeholders(source) != placeholders(english) || edges(source) != edges(english)) {
                broken << named(it.key()) + " -> \"" + english + "\"";
            }
        }
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "test_translations.moc"
