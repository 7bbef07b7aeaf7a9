#pragma once
#include <QStringList>
#include <QTextStream>
#include <functional>

namespace tav {
class PrivateDocument;

// Shared by the headless exports.
constexpr int kExportDefaultDpi = 300;
constexpr int kExportMaxDpi = 1200;  // the biggest cover is then about 7000 x 5000 pixels (140 MB)
// Reads N of `--dpi N` at args[i + 1] (i moves onto it): false, with the message on err, when
// N is not a whole number from 1 to kExportMaxDpi.
bool readDpiOption(const QStringList& args, int& i, int& dpi, QTextStream& err);
// The command line of a headless export: `--dpi N`, the options `option` knows, and exactly
// two other arguments. `option` is asked about every argument that has one after it: it
// returns kOptionUnknown, or kOptionTaken with i moved onto the option's value, or
// kOptionRefused after writing its message. 0 when all is well; otherwise the exit code 2,
// with `usage` or the message written to err.
struct ExportArgs {
    QStringList positional;
    int dpi = kExportDefaultDpi;
};
enum ExportOptionResult { kOptionUnknown, kOptionTaken, kOptionRefused };
using ExportOption =
    std::function<ExportOptionResult(const QStringList& args, int& i, QTextStream& err)>;
int readExportArgs(const QStringList& args, ExportArgs& out, QTextStream& err,
                   void (*usage)(QTextStream&), const ExportOption& option = {});
// True when doc was read through; otherwise its messages (or a plain one) go to err.
bool documentReadOrReported(const PrivateDocument& doc, const QString& path, QTextStream& err);

// `--export-png DOCUMENT.tvx OUTDIR [--dpi N] [--view print|screen]`; exit code.
int runExportCommand(const QStringList& args, QTextStream& out, QTextStream& err);
// The same with at most pageWriters finished pages being compressed and written at a time on
// threads of their own while the next pages are drawn (1: each page is written before the
// next is drawn). The files and messages do not depend on it.
int runExportCommand(const QStringList& args, QTextStream& out, QTextStream& err, int pageWriters);
}  // namespace tav
