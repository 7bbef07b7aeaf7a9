// libFuzzer target: arbitrary bytes as an item file "tav.dat", read in the current and in the
// legacy layout, through the record reader and through the shared read loop with both
// partial-record rules. Nothing may crash, hang or allocate beyond what the input can back;
// every record read must encode again.
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "store/itemfile.h"

namespace {

QString tempPath() {
    static const QString path = [] {
        char name[] = "/tmp/fuzz_itemfile_XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd >= 0) ::close(fd);
        return QString::fromLocal8Bit(name);
    }();
    return path;
}

void readBoth(const QString& path, const QByteArray& data) {
    for (bool legacy : {false, true}) {
        tav::ItemFileReader reader(legacy);
        if (reader.openItemFile(path) == 0) {
            const int limit = reader.recordLimit();
            if (limit > data.size() / reader.minimumRecordBytes() + 1) std::abort();
            std::vector<tav::TItemStatus> items(1);
            for (int i = 0; i < limit; ++i) {
                items.emplace_back();
                reader.readItem(items.back());
            }
            reader.readItem(items[0]);  // past the end: must fail quietly
            // What was read can always be written again.
            const QByteArray again = tav::encodeItemFile(items, static_cast<int>(items.size()) - 1);
            if (again.size() < 4) std::abort();
        }
        reader.closeItemFile();

        // The shared read loop with both partial-record rules, from the file and from memory.
        for (tav::PartialRecord partial :
             {tav::PartialRecord::KeepFieldsRead, tav::PartialRecord::FailWholeFile}) {
            const tav::ItemFileReadOptions options{legacy, partial, true};
            std::vector<tav::TItemStatus> out;
            const tav::ItemFileReadResult r =
                tav::readItemRecords(path, options, [&](int i) -> tav::TItemStatus& {
                    if (i != static_cast<int>(out.size()) + 1) std::abort();
                    return out.emplace_back();
                });
            if (r.complete > static_cast<int>(out.size())) std::abort();
            if (out.size() > static_cast<std::size_t>(data.size() / 78 + 1)) std::abort();
            for (const tav::TItemStatus& it : out)
                if (it.selected) std::abort();  // cleared as asked
            if (partial == tav::PartialRecord::FailWholeFile && !r.whole() &&
                r.complete + 1 < static_cast<int>(out.size()))
                std::abort();  // stopped at the first incomplete record
            std::vector<tav::TItemStatus> fromMemory;
            const tav::ItemFileReadResult m = tav::readItemRecordsFromData(
                data, options, [&](int) -> tav::TItemStatus& { return fromMemory.emplace_back(); });
            if (m.complete != r.complete || m.declared != r.declared || fromMemory != out)
                std::abort();  // a file and its bytes in memory read alike
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = tempPath();
    FILE* f = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    readBoth(path, bytes);
    return 0;
}
