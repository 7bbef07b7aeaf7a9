/*
 * Turns the argument list into one CommandLine record and builds the usage, help and version
 * texts; it prints nothing and ends nothing itself. parseCommandLine tests the first argument for
 * a headless command, then walks the list from left to right, and the first help, version or
 * faulty option ends the walk. qtOptionLength tells that walk how many arguments belong to a Qt
 * option, so that a value such as a style name is not taken for the document.
 */
#include "shell/commandline.h"

#include <QCoreApplication>

#ifndef TAV_VERSION_STRING
// Fallback that versionText prints when the build defines no version.
#define TAV_VERSION_STRING "0"
#endif

namespace tav {

namespace {

// Qt's own options, without their leading dashes; the first group takes a value.
const char* const kQtOptionsWithValue[] = {"platform",
                                           "platformpluginpath",
                                           "platformtheme",
                                           "plugin",
                                           "display",
                                           "geometry",
                                           "qwindowgeometry",
                                           "qwindowtitle",
                                           "qwindowicon",
                                           "style",
                                           "stylesheet",
                                           "session",
                                           "name",
                                           "title",
                                           "visual",
                                           "ncols",
                                           "cmap",
                                           "qmljsdebugger"};
const char* const kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Length of a Qt option at args[i] (1 or 2 arguments), 0 when it is not one of Qt's.
int qtOptionLength(const QStringList& args, qsizetype i) {
    // The caller has already ruled out "-" and "--", so a name is left once the dashes are gone.
    // One dash and two are treated alike.
    QString a = args[i];
    if (a.startsWith(QLatin1String("--")))
        a = a.mid(2);
    else
        a = a.mid(1);
    // A value may be attached: "-style=fusion" is cut to "style" and counts as 1 argument, while
    // "-style" followed by "fusion" counts as 2. As the very last argument "-style" counts as 1,
    // which keeps the caller's index within the list.
    const qsizetype eq = a.indexOf(QLatin1Char('='));
    const bool inlineValue = eq >= 0;
    if (inlineValue) a.truncate(eq);
    for (const char* o : kQtOptionsWithValue)
        if (a == QLatin1String(o)) return inlineValue || i + 1 >= args.size() ? 1 : 2;
    // A flag takes no value, so "-sync=1" is not matched and ends up as an unknown option.
    for (const char* o : kQtFlags)
        if (a == QLatin1String(o) && !inlineValue) return 1;
    return 0;
}

}  // namespace

CommandLine parseCommandLine(const QStringList& args) {
    CommandLine c;
    // Headless commands count only in first place. Everything after the name goes to rest
    // unexamined, even "--help" or a Qt option.
    if (!args.isEmpty() &&
        (args[0] == QLatin1String("--info") || args[0] == QLatin1String("--export-png"))) {
        c.action = args[0] == QLatin1String("--info") ? CommandLine::Action::Info
                                                      : CommandLine::Action::ExportPng;
        c.rest = args.mid(1);
        return c;
    }
    bool optionsEnd = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Only the first "--" is a separator; a second one is taken as a document name.
        if (!optionsEnd && a == QLatin1String("--")) {
            optionsEnd = true;
        } else if (optionsEnd || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            // An empty argument leaves document empty, so a later name can still fill it.
            if (c.document.isEmpty()) c.document = a;  // only the first document is opened
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            c.action = CommandLine::Action::Help;
            return c;
        } else if (a == QLatin1String("--version")) {
            c.action = CommandLine::Action::Version;
            return c;
        } else if (a == QLatin1String("--info") || a == QLatin1String("--export-png")) {
            c.action = CommandLine::Action::BadUsage;
            c.error = QStringLiteral("%1 は最初の引数として指定してください。").arg(a);
            return c;
        } else if (const int n = qtOptionLength(args, i)) {
            // The loop's own ++i supplies the last step: with n = 2 at i = 0, i becomes 1 here and
            // 2 at the next turn.
            i += n - 1;
        } else {
            c.action = CommandLine::Action::BadUsage;
            c.error = QStringLiteral("不明なオプションです: %1").arg(a);
            return c;
        }
    }
    return c;
}

QString shortUsage() {
    return QStringLiteral(
        "使い方: tav-editor [文書.tvx]\n"
        "       tav-editor --info 文書.tvx\n"
        "       tav-editor --export-png 文書.tvx 出力フォルダ [--dpi N] [--view print|screen]\n"
        "詳しくは tav-editor --help を参照してください。\n");
}

QString helpText() {
    return QStringLiteral(
        "使い方: tav-editor [オプション] [文書.tvx]\n"
        "タヴリオ: 家庭のプリンタで印刷するフォトブックのエディタです。\n"
        "\n"
        "  文書.tvx              起動後にこの文書を開きます\n"
        "  --info 文書.tvx       文書の本の種類とページの内容を表示して終了します\n"
        "  --export-png 文書.tvx 出力フォルダ [--dpi N] [--view print|screen]\n"
        "                        ウィンドウを開かずに各ページを PNG 画像に書き出します\n"
        "  --help, -h            この説明を表示して終了します\n"
        "  --version             版数を表示して終了します\n"
        "  --                    これ以降の引数はすべて文書の名前として扱います\n"
        "\n"
        "終了コード: 0 正常, 2 使い方の誤り, その他 処理の失敗\n");
}

QString versionText() {
    return QStringLiteral("tav-editor (タヴリオ) %1\n").arg(QLatin1String(TAV_VERSION_STRING));
}

}  // namespace tav
