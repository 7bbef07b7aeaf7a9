/*
 * Plays the part of a printer driver in memory, answering queries from a table of printers and
 * recording jobs instead of printing them. Paper and scale setters write to `pending`;
 * ApplySettings copies that to the current printer, and the size queries read only the applied
 * values. A job runs from beginJob through any number of drawImage calls to endJob or abortJob,
 * with jobOpen refusing calls made out of turn. The printer list and index are public, so methods
 * go through currentPrinter, which checks the range each time.
 */
#include "print/memoryprinterlayer.h"

#include "tavdef.h"

namespace tav {

MemoryPrinter MemoryPrinterLayer::standardPrinter(const QString& name, int dpi, bool userSizes) {
    MemoryPrinter p;
    p.name = name;
    p.dpi = dpi;
    p.userSizes = userSizes;
    // A4 comes first and is therefore the selected paper, since paperIndex starts at 0.
    p.papers = {{QStringLiteral("A4"), 2100, 2970},       {QStringLiteral("A5"), 1480, 2100},
                {QStringLiteral("B5 (JIS)"), 1820, 2570}, {QStringLiteral("L判"), 890, 1270},
                {QStringLiteral("はがき"), 1000, 1480},   {QStringLiteral("2L判"), 1270, 1780},
                {QStringLiteral("A3"), 2970, 4200}};
    return p;
}

void MemoryPrinterLayer::setPrinters(std::vector<MemoryPrinter> list) {
    printers = std::move(list);
    current = 0;
    // Unapplied changes were meant for a printer of the old list and must not reach the new one.
    // The notice goes out last, when the new state is complete.
    pending = {};
    notifyPrintersChanged();
}

// The pointer leads into the vector, so it must not be kept across setPrinters or a change to the
// list.
MemoryPrinter* MemoryPrinterLayer::currentPrinter() {
    if (current < 0 || current >= int(printers.size())) return nullptr;
    return &printers[current];
}

std::optional<QStringList> MemoryPrinterLayer::printerNames() {
    if (listBroken) return std::nullopt;
    QStringList names;
    for (const MemoryPrinter& p : printers) names << p.name;
    return names;
}

int MemoryPrinterLayer::GetIndex() {
    return currentPrinter() ? current : -1;
}

bool MemoryPrinterLayer::SetIndex(int index) {
    if (index < 0 || index >= int(printers.size())) return false;
    current = index;
    // Unapplied changes are dropped even when the same printer is selected again.
    pending = {};
    return true;
}

PrinterCaps MemoryPrinterLayer::capabilities() {
    const MemoryPrinter* p = currentPrinter();
    if (!p) return {};
    return {p->canSetPaper, p->canScale};
}

std::optional<QStringList> MemoryPrinterLayer::GetPaperSizeNames() {
    const MemoryPrinter* p = currentPrinter();
    if (!p) return std::nullopt;
    QStringList names;
    for (const MemoryPaper& paper : p->papers) names << paper.name;
    return names;
}

int MemoryPrinterLayer::GetPaperSizeIndex() {
    const MemoryPrinter* p = currentPrinter();
    // A user-defined size has no row in the table, hence -1.
    if (!p || p->userPaper || p->paperIndex >= int(p->papers.size())) return -1;
    return p->paperIndex;
}

// The first change copies all applied settings, and later ones build on that copy. ApplySettings
// can then write the whole set back: changing only the scale to 80 keeps the paper, and changing
// both applies both.
void MemoryPrinterLayer::startPending(const MemoryPrinter& p) {
    if (pending.any) return;
    pending.any = true;
    pending.paperIndex = p.paperIndex;
    pending.userPaper = p.userPaper;
    pending.userPaper01 = p.userPaper01;
    pending.scale = p.scale;
}

bool MemoryPrinterLayer::SetPaperSizeIndex(int index) {
    MemoryPrinter* p = currentPrinter();
    if (!p || !p->canSetPaper || index < 0 || index >= int(p->papers.size())) return false;
    startPending(*p);
    pending.paperIndex = index;
    // Table paper and user size replace each other, so the later call wins.
    pending.userPaper = false;
    return true;
}

bool MemoryPrinterLayer::HasPaperNumber(int number) {
    const MemoryPrinter* p = currentPrinter();
    return p && number == kUserPaperNumber && p->userSizes;
}

bool MemoryPrinterLayer::SetpaperExtent(int width01, int height01) {
    MemoryPrinter* p = currentPrinter();
    // Depends on userSizes alone; a printer with canSetPaper off still accepts a user size.
    if (!p || !p->userSizes || width01 <= 0 || height01 <= 0) return false;
    startPending(*p);
    pending.userPaper = true;
    pending.userPaper01 = QSize(width01, height01);
    return true;
}

QSize MemoryPrinterLayer::sheet01(const MemoryPrinter& p) const {
    if (p.userPaper) return p.userPaper01;
    if (p.paperIndex < 0 || p.paperIndex >= int(p.papers.size())) return {};
    const MemoryPaper& paper = p.papers[p.paperIndex];
    return {paper.width01, paper.height01};
}

std::optional<QSize> MemoryPrinterLayer::paperSizePx() {
    const MemoryPrinter* p = currentPrinter();
    if (!p) return std::nullopt;
    const QSize s = sheet01(*p);
    // There are 254 tenths of a millimetre to the inch: 2100 at 300 dpi gives 2480 pixels.
    return QSize(Round(s.width() * p->dpi / 254.0), Round(s.height() * p->dpi / 254.0));
}

std::optional<QSize> MemoryPrinterLayer::paperExtent() {
    const MemoryPrinter* p = currentPrinter();
    if (!p) return std::nullopt;
    // Device size back to 0.1 mm, as the driver reports it, scaled by the scale setting.
    const QSize px = *paperSizePx();
    // Going through whole pixels can lose a little: 2100 at 72 dpi becomes 595 pixels and returns
    // as 2099. The scale affects this result only, not the pixel sizes.
    const double k = 254.0 / p->dpi * p->scale / 100.0;
    return QSize(Round(px.width() * k), Round(px.height() * k));
}

std::optional<QSize> MemoryPrinterLayer::pageExtent() {
    const MemoryPrinter* p = currentPrinter();
    if (!p) return std::nullopt;
    const QSize px = *paperSizePx();
    // Margins wider than the sheet give 0 rather than a negative size.
    return QSize(qMax(0, px.width() - p->marginsPx.left() - p->marginsPx.right()),
                 qMax(0, px.height() - p->marginsPx.top() - p->marginsPx.bottom()));
}

std::optional<QPoint> MemoryPrinterLayer::offset() {
    const MemoryPrinter* p = currentPrinter();
    if (!p) return std::nullopt;
    return QPoint(p->marginsPx.left(), p->marginsPx.top());
}

bool MemoryPrinterLayer::SetScale(int percent) {
    MemoryPrinter* p = currentPrinter();
    if (!p || !p->canScale || percent <= 0) return false;
    startPending(*p);
    pending.scale = percent;
    return true;
}

bool MemoryPrinterLayer::ApplySettings() {
    MemoryPrinter* p = currentPrinter();
    if (!p) return false;
    // Counts calls with nothing pending too.
    ++appliedCount;
    if (pending.any) {
        p->paperIndex = pending.paperIndex;
        p->userPaper = pending.userPaper;
        p->userPaper01 = pending.userPaper01;
        p->scale = pending.scale;
        pending = {};
    }
    return true;
}

bool MemoryPrinterLayer::hasPendingSettings() {
    return pending.any;
}

bool MemoryPrinterLayer::beginJob(const QString& title) {
    // Refused attempts use up a number as well, so failBeginAt counts attempts, while failDrawAt
    // is an index into jobs. With failBeginAt 0, the second attempt becomes job 0 for drawing.
    const int number = begun++;
    if (!currentPrinter() || number == failBeginAt || jobOpen) return false;
    MemoryJob job;
    job.title = title;
    // Fixed at the start; settings applied later do not alter this job's sheet.
    job.paperPx = *paperSizePx();
    jobs.push_back(std::move(job));
    jobOpen = true;
    return true;
}

bool MemoryPrinterLayer::drawImage(const QPoint& at, const QImage& image) {
    if (!jobOpen || !currentPrinter() || int(jobs.size()) - 1 == failDrawAt) return false;
    MemoryJob& job = jobs.back();
    job.positions.push_back(at);
    job.sizes.push_back(image.size());
    // A null image still takes its slot, so positions, sizes and images share one index. The deep
    // copy keeps the recorded pixels apart from any buffer the caller reuses.
    job.images.push_back(keepImages ? image.copy() : QImage());
    return true;
}

void MemoryPrinterLayer::abortJob() {
    if (!jobOpen) return;
    // The job stays in the list with whatever was drawn before the abort.
    jobs.back().aborted = true;
    jobOpen = false;
}

bool MemoryPrinterLayer::endJob() {
    if (!jobOpen) return false;
    // Cleared before the printer check, so a printer that vanished during the job does not block
    // the next beginJob.
    jobOpen = false;
    if (!currentPrinter()) {
        jobs.back().aborted = true;
        return false;
    }
    jobs.back().ended = true;
    return true;
}

}  // namespace tav
