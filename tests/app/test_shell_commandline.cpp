// The command line: answers that end at once, headless commands, Qt's own options and the
// document to open.
#include <gtest/gtest.h>

#include "shell/commandline.h"

namespace tav {
namespace {

using A = CommandLine::Action;

// Every row goes through parseCommandLine once. The action, the rest and the presence of an error
// are checked for all rows, the document only for some.
TEST(CommandLine, Table) {
    struct Case {
        QStringList args;
        A action;
        QString document;
        QStringList rest;
    };
    // An option's value must not be taken for the document: in "-platform offscreen book.tvx" the
    // word offscreen belongs to -platform, so book.tvx is the document. After "--" a leading dash
    // no longer marks an option, and a lone "-" counts as a document name.
    const Case cases[] = {
        {{}, A::StartWindow, {}, {}},
        {{"book.tvx"}, A::StartWindow, "book.tvx", {}},
        {{"a.tvx", "b.tvx"}, A::StartWindow, "a.tvx", {}},  // the first document only
        {{"--help"}, A::Help, {}, {}},
        {{"-h"}, A::Help, {}, {}},
        {{"book.tvx", "--version"}, A::Version, {}, {}},
        {{"--export-pdf", "x.tvx"}, A::BadUsage, {}, {}},
        {{"-x"}, A::BadUsage, {}, {}},
        {{"book.tvx", "--info"}, A::BadUsage, {}, {}},  // a headless command comes first
        {{"--info", "b.tvx"}, A::Info, {}, {"b.tvx"}},
        {{"--export-png", "b.tvx", "out", "--dpi", "72"},
         A::ExportPng,
         {},
         {"b.tvx", "out", "--dpi", "72"}},
        {{"-platform", "offscreen", "book.tvx"}, A::StartWindow, "book.tvx", {}},
        {{"--platform=xcb", "-reverse"}, A::StartWindow, {}, {}},
        {{"-style"}, A::StartWindow, {}, {}},  // value missing: Qt's to complain about
        {{"-reverse=1"}, A::BadUsage, {}, {}},
        {{"--", "-strange name.tvx"}, A::StartWindow, "-strange name.tvx", {}},
        {{"-"}, A::StartWindow, "-", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const CommandLine r = parseCommandLine(c.args);
        EXPECT_EQ(r.action, c.action);
        // The document is compared only when a window starts, so the empty one in the "book.tvx
        // --version" row is not a promise.
        if (c.action == A::StartWindow) {
            EXPECT_EQ(r.document, c.document);
        }
        // A headless command hands on the words after it untouched, including "--dpi 72"; other
        // actions must leave this empty.
        EXPECT_EQ(r.rest, c.rest);
        EXPECT_EQ(r.error.isEmpty(), c.action != A::BadUsage);
    }
}

// A headless command without its arguments is bad usage, and the message must repeat the option
// that was typed.
TEST(CommandLine, BadOptionIsNamedInTheError) {
    EXPECT_TRUE(parseCommandLine({QStringLiteral("--export-pdf")})
                    .error.contains(QStringLiteral("--export-pdf")));
    EXPECT_TRUE(shortUsage().startsWith(QStringLiteral("使い方: tav-editor")));
    EXPECT_TRUE(versionText().startsWith(QStringLiteral("tav-editor ")));
}

}  // namespace
}  // namespace tav
