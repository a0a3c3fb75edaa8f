// What tvk58-cli says about itself: each command's synopsis, description and examples, the fields
// with the values each takes, and the exit codes. Both the --help texts and the manual page
// (--man, run by the build) are made from here and from the options the parser is given, so the
// two cannot say different things.
#pragma once

#include "messages.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <span>
#include <string_view>

namespace tvk58::cli {

struct CommandHelp {
    enum class Fields { None, Readable, Settings };
    std::string_view name;
    std::string_view synopsis; // after the program's name
    const Message& description;
    Fields fields;
    std::array<std::string_view, 4> examples; // whole command lines; empty ones are unused
};

std::span<const CommandHelp> Commands();
const CommandHelp* FindCommand(const QString& name);

// The help of the program (command null) or of one command, in the user's language: synopsis,
// description, the command's own options, the connection options, the fields and the examples.
QString HelpText(const CommandHelp* command, const QList<QCommandLineOption>& common,
                 const QList<QCommandLineOption>& own);

// The manual page tvk58-cli.1 in roff, in English: the same sections as the help of every
// command. optionsOf gives a command's own options.
QString ManPage(const QList<QCommandLineOption>& common,
                const std::function<QList<QCommandLineOption>(const CommandHelp&)>& optionsOf,
                const QString& version);

} // namespace tvk58::cli
