/*
 * Builds the --help texts and the roff manual page from one static command table, the register
 * rows and the option lists the caller passes in. HelpText and ManPage draw on the same synopses,
 * captions and value descriptions and differ in layout: padded columns for the terminal, escaped
 * text between roff requests for the page. Captions and messages follow the language in force,
 * while the page's own prose is fixed English, so English must be set before ManPage is called.
 * The functions only return strings; printing is left to the caller.
 */
#include "help.h"

#include "fields.h"
#include "session.h"

#include <QStringList>

namespace tvk58::cli {

namespace {

using Fields = CommandHelp::Fields;

// clang-format off
const std::array<CommandHelp, 10> kCommands = {{
    {"read", "read [--all] [FIELD...]", msg::kCmdRead, Fields::Readable,
     {"tvk58-cli --port COM1 --station 1 read temperature",
      "tvk58-cli --device /dev/ttyUSB0 --json read --all", ""}},
    {"write", "write FIELD=VALUE...", msg::kCmdWrite, Fields::Settings,
     {"tvk58-cli --port COM1 write sensor=PT100 sensor-calibration=-0.5",
      "tvk58-cli --port COM1 write auto-send=on auto-send-protocol=2", "tvk58-cli --port COM1 write de-level=RS485-DE-high"}},
    {"dump", "dump FILE", msg::kCmdDump, Fields::None,
     {"tvk58-cli --port COM1 dump golden.json", "", ""}},
    {"restore", "restore [--dry-run] FILE", msg::kCmdRestore, Fields::None,
     {"tvk58-cli --port COM1 restore --dry-run golden.json", "tvk58-cli --port COM1 restore golden.json", ""}},
    {"find", "find [--all] [--latency MS] [--stations [A-B]]", msg::kCmdFind, Fields::None,
     {"tvk58-cli find", "tvk58-cli find --all --json", "tvk58-cli --device /dev/ttyUSB0 find",
      "tvk58-cli --port COM1 --baud 19200 find --stations 1-32"}},
    {"set-line", "set-line [--new-station N] [--new-baud B] [--new-parity P] [--new-stop S] [--restart-wait MS]",
     msg::kCmdSetLine, Fields::None,
     {"tvk58-cli --port COM1 set-line --new-station 7 --new-baud 19200", "", ""}},
    {"produce", "produce --log FILE [--db FILE|URL] [--profile FILE] [--reference-temperature T] [--samples N] "
                "[--station-after N] [--again] [--simulate-units K] [--poll MS] [--restart-wait MS]",
     msg::kCmdProduce, Fields::None,
     {"tvk58-cli --port COM1 produce --profile golden.json --log line.csv --reference-temperature 23.5",
      "tvk58-cli produce --simulate-units 3 --log /tmp/line.csv --lang en",
      "tvk58-cli --port COM3 produce --log a.csv --db postgresql://db/line"}},
    {"report", "report [--db FILE|URL | --log FILE] [--id N] [--since DATE] [--until DATE] [--bench B] "
               "[--result PASS|FAIL] [--csv FILE]",
     msg::kCmdReport, Fields::None,
     {"tvk58-cli report --log line.csv --result FAIL", "tvk58-cli report --db postgresql://db/line --id 15245",
      "tvk58-cli report --log line.csv --since 2026-12-01 --csv december.csv"}},
    {"watch", "watch [FIELD...] --interval S [--count N] [--csv FILE]", msg::kCmdWatch, Fields::Readable,
     {"tvk58-cli --port COM1 watch --interval 0.5 --count 10",
      "tvk58-cli --port COM1 watch temperature --interval 1 --csv trend.csv", "tvk58-cli --port COM1 --json watch --interval 2"}},
    {"ports", "ports", msg::kCmdPorts, Fields::None,
     {"tvk58-cli ports", "tvk58-cli --port COM3 ports --json", ""}},
}};

// What each field is, in English; in Chinese the window's caption names it.
const std::pair<std::string_view, std::string_view> kFieldsEnglish[] = {
    {"temperature", "process temperature"},         {"station", "station address"},
    {"baud", "line speed"},                          {"sensor-calibration", "sensor calibration offset"},
    {"module-temperature", "module temperature"},   {"cold-junction-calibration", "cold-junction calibration offset"},
    {"sensor", "sensor type"},                       {"stop", "stop bits"},
    {"parity", "parity"},                            {"auto-send", "automatic sending"},
    {"auto-send-interval", "automatic sending interval"}, {"auto-send-protocol", "automatic sending protocol"},
    {"id", "hardware ID"},                           {"resistance", "resistance reading"},
    {"de-level", "DE drive level"},                  {"de-advance", "DE drive lead time"},
    {"de-delay", "DE drive lag time"},               {"pwm-prescaler", "PWM prescaler"},
    {"pwm-value", "PWM value"},                      {"pwm-upper-temperature", "PWM output upper temperature"},
    {"pwm-lower-temperature", "PWM output lower temperature"},
};

// Only the manual page prints these, in this order, so a new exit code needs a row here to be
// documented. The messages are held by pointer and go through Tr when the page is made, not when
// the table is set up.
const std::pair<int, const Message*> kExits[] = {
    {0, &msg::kExit0}, {1, &msg::kExit1}, {2, &msg::kExit2}, {3, &msg::kExit3}, {4, &msg::kExit4}, {130, &msg::kExit130},
};
// clang-format on

QString text(std::string_view view) {
    // A string_view need not end in a null character, so its length is passed along.
    return QString::fromUtf8(view.data(), qsizetype(view.size()));
}

// The English table is searched by the register's name. A field with no entry there falls through
// to the row's own caption, so a new register without an English entry shows its window caption in
// the English help and on the manual page too.
QString fieldCaption(const regs::RegisterRow& row) {
    if (English()) {
        for (const auto& [name, caption] : kFieldsEnglish) {
            if (name == row.name) {
                return text(caption);
            }
        }
    }
    return text(row.caption);
}

// What a field takes: its entries, or its range and step, and its unit.
QString fieldValues(const regs::RegisterRow& row) {
    QStringList parts;
    // This test comes first, so a read-only field never lists entries or a range, which would
    // suggest that it can be written.
    if (!SettingField(row.name)) {
        parts << Tr(msg::kHelpReadOnly);
    } else if (!row.entries.empty() || row.set[0].encoding == regs::Encode::Fixed) {
        QString entries = EntriesText(row);
        // The numbers 1 and 2 are put ahead of the entry names, since write takes them as well, as
        // in the auto-send-protocol=2 example of the command table.
        if (row.reg == module::kRegAutoSendProtocol) {
            entries = "1, 2, " + entries;
        }
        if (row.reg == module::kRegBaud) {
            // The module's speeds that this PC can reach it at afterwards (not 43000, 56000).
            QStringList speeds;
            // The index in the entries is handed on as the module's position for the speed, so the
            // order of the row's entries carries meaning and the loop must count every one,
            // including those it leaves out.
            for (std::size_t p = 0; p < row.entries.size(); ++p) {
                if (SpeedReachable(module::BaudOfPosition(int(p)))) {
                    speeds << text(row.entries[p]);
                }
            }
            entries = speeds.join(", ");
        }
        parts << Tr(msg::kRefusedEntry).arg(entries);
    } else {
        // The limits arrive as finished text; the encoding only decides which sentence they are
        // put into.
        const RangeTexts range = AcceptedRange(row, row.set[0]);
        const Message& ranged = row.set[0].encoding == regs::Encode::Tenths
                                    ? msg::kRefusedRangeTenths
                                    : msg::kRefusedRangeWhole;
        parts << Tr(ranged).arg(QString::fromStdString(range.min),
                                QString::fromStdString(range.max));
    }
    // The unit is added for read-only fields too, after the read-only note.
    if (!UnitOf(row).empty()) {
        parts << Tr(msg::kHelpUnit).arg(text(UnitOf(row)));
    }
    return parts.join(English() ? "; " : "；");
}

// An empty list stands for a command that takes no fields. The switch has no default label, so a
// compiler that checks enumerations can point out a new kind that is not handled here.
std::vector<const regs::RegisterRow*> fieldsOf(const CommandHelp& command) {
    switch (command.fields) {
    case Fields::Readable:
        return ReadableFields();
    case Fields::Settings:
        return SettingFields();
    case Fields::None:
        break;
    }
    return {};
}

// One-letter names get one hyphen and longer ones two: the names h and help give "-h, --help", and
// port with the value name COMn gives "--port <COMn>".
QString optionHead(const QCommandLineOption& option) {
    QStringList names;
    for (const QString& name : option.names()) {
        names << (name.size() == 1 ? "-" : "--") + name;
    }
    QString head = names.join(", ");
    if (!option.valueName().isEmpty()) {
        head += " <" + option.valueName() + ">";
    }
    return head;
}

// Two columns, the second starting where the longest first one ends, plus two spaces.
QString table(const QList<std::pair<QString, QString>>& rows) {
    // The width counts characters, not screen columns. That is the same for the ASCII names used
    // as heads; Chinese text belongs in the second column, where nothing is aligned after it.
    // Among the commands set-line is the longest with 8, so each description starts after 2 + 8 +
    // 2 = 12 characters.
    qsizetype width = 0;
    for (const auto& [head, body] : rows) {
        width = std::max(width, head.size());
    }
    QString out;
    for (const auto& [head, body] : rows) {
        out += "  " + head.leftJustified(width + 2) + body + '\n';
    }
    return out;
}

QString optionTable(const QList<QCommandLineOption>& options) {
    QList<std::pair<QString, QString>> rows;
    for (const auto& option : options) {
        // Hidden options are left out here and in roffOptions alike, which keeps the help and the
        // manual page listing the same ones.
        if (!(option.flags() & QCommandLineOption::HiddenFromHelp)) {
            rows.append({optionHead(option), option.description()});
        }
    }
    return table(rows);
}

QString fieldTable(const CommandHelp& command) {
    QList<std::pair<QString, QString>> rows;
    for (const auto* row : fieldsOf(command)) {
        rows.append(
            {text(row->name), fieldCaption(*row) + (English() ? ": " : "：") + fieldValues(*row)});
    }
    return table(rows);
}

// roff: backslashes and hyphens escaped, a line that would start with a dot guarded.
QString roff(QString line) {
    // Backslashes go first. In the other order the backslash added before each hyphen would itself
    // be escaped, and "a-b" would become "a\e-b" instead of "a\-b".
    line.replace('\\', "\\e").replace('-', "\\-");
    // A dot or an apostrophe in the first column marks a roff request, and "\&" is a zero-width
    // character that hides it. Only the start of the string is looked at, so the caller passes one
    // line at a time.
    if (line.startsWith('.') || line.startsWith('\'')) {
        line.prepend("\\&");
    }
    return line;
}

QString roffOptions(const QList<QCommandLineOption>& options) {
    QString out;
    for (const auto& option : options) {
        if (option.flags() & QCommandLineOption::HiddenFromHelp) {
            continue;
        }
        QStringList names;
        for (const QString& name : option.names()) {
            names << "\\fB" + roff((name.size() == 1 ? "-" : "--") + name) + "\\fR";
        }
        // The .TP request takes the whole next line as its tag, so the names and the value name
        // must be joined before the line break; the description after it becomes the indented
        // body.
        out += ".TP\n" + names.join(", ");
        if (!option.valueName().isEmpty()) {
            out += " \\fI" + roff(option.valueName()) + "\\fR";
        }
        out += '\n' + roff(option.description()) + '\n';
    }
    return out;
}

// The manual page's COMMANDS section: each command's synopsis, what it does, its own options and
// its examples.
QString manCommands(const std::function<QList<QCommandLineOption>(const CommandHelp&)>& optionsOf) {
    QString out = ".SH COMMANDS\n";
    for (const auto& command : kCommands) {
        out +=
            ".TP\n.B " + roff(text(command.synopsis)) + '\n' + roff(Tr(command.description)) + '\n';
        const QList<QCommandLineOption> own = optionsOf(command);
        if (!own.isEmpty()) {
            // Each .RS indents until its .RE, so the two must stay paired or all that follows on
            // the page shifts to the right.
            out += ".RS\n" + roffOptions(own) + ".RE\n";
        }
        // Between .nf and .fi lines are not filled, which keeps each example command on a line of
        // its own.
        out += ".RS\n.PP\nExamples:\n.nf\n";
        for (const auto example : command.examples) {
            // The array has four slots; those a command leaves out or gives as "" are empty and
            // would print as blank lines.
            if (!example.empty()) {
                out += roff(text(example)) + '\n';
            }
        }
        out += ".fi\n.RE\n";
    }
    return out;
}

} // namespace

std::span<const CommandHelp> Commands() {
    return kCommands;
}

// The match is exact and case-sensitive. An unknown or empty name gives null, which HelpText takes
// as the request for the general help, so --help with a mistyped command still prints something
// useful. The pointer leads into the static table and is not the caller's to free.
const CommandHelp* FindCommand(const QString& name) {
    for (const auto& command : kCommands) {
        if (text(command.name) == name) {
            return &command;
        }
    }
    return nullptr;
}

QString HelpText(const CommandHelp* command, const QList<QCommandLineOption>& common,
                 const QList<QCommandLineOption>& own) {
    QString out = Tr(msg::kHelpUsage) + '\n';
    // Without a command the function returns from this branch, and the own options are not used.
    if (!command) {
        out += "  tvk58-cli [options] <command> [arguments]\n  tvk58-cli <command> --help\n\n";
        out += Tr(msg::kAppDescription) + "\n\n" + Tr(msg::kHelpCommands) + '\n';
        QList<std::pair<QString, QString>> rows;
        for (const auto& c : kCommands) {
            rows.append({text(c.name), Tr(c.description)});
        }
        out += table(rows) + '\n' + Tr(msg::kHelpOptions) + '\n' + optionTable(common) + '\n' +
               Tr(msg::kHelpMore) + '\n';
        return out;
    }
    out += "  tvk58-cli [options] " + text(command->synopsis) + "\n\n" + Tr(command->description) +
           "\n\n";
    if (!own.isEmpty()) {
        out += Tr(msg::kHelpOptions) + '\n' + optionTable(own) + '\n';
    }
    out += Tr(msg::kHelpConnection) + '\n' + optionTable(common) + '\n';
    // This holds for read, write and watch; the other commands get no field section.
    if (command->fields != Fields::None) {
        out += Tr(msg::kHelpFields) + '\n' + fieldTable(*command) + '\n';
    }
    out += Tr(msg::kHelpExamples) + '\n';
    for (const auto example : command->examples) {
        if (!example.empty()) {
            out += "  " + text(example) + '\n';
        }
    }
    return out;
}

QString ManPage(const QList<QCommandLineOption>& common,
                const std::function<QList<QCommandLineOption>(const CommandHelp&)>& optionsOf,
                const QString& version) {
    // The empty third argument is the page's date, so no build date gets into it; .nh turns
    // hyphenation off.
    QString page = ".TH TVK58-CLI 1 \"\" \"tvk58 " + version + "\" \"User Commands\"\n.nh\n";
    page += ".SH NAME\ntvk58-cli \\- the TVK58 temperature-transmitter module from scripts\n";
    page += ".SH SYNOPSIS\n.B tvk58\\-cli\n.RI [ options ]\n.I command\n.RI [ arguments ]\n";
    page += ".SH DESCRIPTION\n" + roff(Tr(msg::kAppDescription)) + "\n.PP\n";
    // This literal is roff already, requests and escapes included. Passed through roff(), its
    // backslashes would be printed instead of obeyed.
    page += "It runs one command and tells the result by its exit status. Data goes to standard "
            "output (with\n"
            ".B \\-\\-json\nas one JSON document), progress and messages to standard error. "
            "Messages are in Chinese unless\n"
            ".B \\-\\-lang en\nis given.\n.B tvk58\\-cli\n.I command\n.B \\-\\-help\nsays the same "
            "as this page about one command.\n";
    page += manCommands(optionsOf);
    page += ".SH FIELDS\nWhat\n.B read\nreads and\n.B write\nwrites (read only fields cannot be "
            "written).\n";
    // Settings and read-only fields share this one list; fieldValues marks those that cannot be
    // written.
    for (const auto* row : ReadableFields()) {
        page += ".IP \"\\fB" + roff(text(row->name)) + "\\fR\" 4\n" +
                roff(fieldCaption(*row) + ": " + fieldValues(*row)) + '\n';
    }
    page += ".SH OPTIONS\nEvery command takes these.\n" + roffOptions(common);
    page += ".SH EXIT STATUS\n";
    for (const auto& [code, meaning] : kExits) {
        page += ".TP\n.B " + QString::number(code) + '\n' + roff(Tr(*meaning)) + '\n';
    }
    // The default devices and port numbers are plain text here, not taken from PortMap, so a
    // change to the map must be repeated. In an .IR line the arguments alternate between italic
    // and roman and are joined without spaces: "/dev/ttyS0 \(en 31 )," sets the path and 31 in
    // italic, the dash and the closing bracket in roman.
    page +=
        ".SH ENVIRONMENT\n.TP\n.B TVK58_PORTS\n"
        "Replaces the whole port map (COM1\\(enCOM8\n.IR /dev/ttyUSB0 \\(en 7 ,\nCOM9\\(enCOM16\n"
        ".IR /dev/ttyACM0 \\(en 7 ,\nCOM17\\(enCOM48\n.IR /dev/ttyS0 \\(en 31 ),\nfor example\n"
        ".IR 1=/tmp/ttyV0,3=/dev/ttyUSB2 ,\nand the\n.B [Ports]\nsection of the settings file\n"
        ".RI ( ~/.config/tvk58/tvk58.conf ).\nA device may be named by its stable name in\n"
        ".IR /dev/serial/by\\-id ,\nso that a number stays with one adapter whatever device it "
        "gets.\n";
    page += ".TP\n.BR PGPASSWORD \", \" PGPASSFILE\n"
            "The PostgreSQL password of a results store is read by libpq from these (or from\n"
            ".IR ~/.pgpass );\na\n.B \\-\\-db\naddress that holds a password is refused, since a "
            "command line is "
            "visible to every user.\n";
    // A request is recognised only at the start of a line, hence the breaks in mid-sentence; roff
    // fills the pieces back into one paragraph.
    page +=
        ".SH FILES\n.TP\n.I ~/.config/tvk58/tvk58.conf\nThe window's settings; its\n.B [Ports]\n"
        "section (keys 1\\(en100, values device paths) is laid over the platform's port map, as "
        "for the window.\n";
    page += ".SH NOTES\nOpening a serial device needs membership of the\n.B dialout\ngroup.\n";
    page += ".SH SEE ALSO\n.BR tvk58 (1),\n.BR tvk58\\-sim (1)\n";
    return page;
}

} // namespace tvk58::cli
