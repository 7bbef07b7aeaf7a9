/*
 * Pays the costs of a first paint ahead of time, as a queue of small closures that runOne takes in
 * the order they were added. addFontsOf gathers the texts of a widget tree by font and queues one
 * addFont step for each, which ends in warmUpFont drawing into a throwaway image. warmUpThreadPool
 * stands apart from the queue and returns at once.
 */
#include "shell/firstshow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <QWidget>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

namespace tav {

void warmUpFont(const QFont& font, const QString& text, qreal logicalDpi, qreal dpr) {
    // Wide enough for a line of a label; what falls outside is shaped and cached all the same.
    QImage scratch(QSize(256, 32) * dpr, QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(dpr);
    // Fonts sized in points are scaled by the resolution of the device painted on, so the image
    // must match the widget's: 96 dpi / 0.0254 gives 3780 dots per metre.
    const int dotsPerMeter = qRound(logicalDpi / 0.0254);
    scratch.setDotsPerMeterX(dotsPerMeter);
    scratch.setDotsPerMeterY(dotsPerMeter);
    scratch.fill(Qt::transparent);
    QPainter p(&scratch);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(font);
    p.drawText(QRect(0, 0, 256, 32), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void warmUpThreadPool(int threads) {
    struct Gate {
        std::mutex m;
        std::condition_variable cv;
        int started = 0;
    };
    // Shared ownership, because this function returns while the pool's tasks may still be using
    // the gate.
    auto gate = std::make_shared<Gate>();
    for (int i = 0; i < threads; ++i)
        QThreadPool::globalInstance()->start([gate, threads] {
            std::unique_lock hold(gate->m);
            if (++gate->started == threads) gate->cv.notify_all();
            // Bounded: a pool busy with other work runs the rest later, and nothing hangs.
            gate->cv.wait_for(hold, std::chrono::milliseconds(20),
                              [&] { return gate->started == threads; });
        });
}

void FirstShowWarmUp::addFontsOf(const QWidget* root) {
    if (!root) return;
    // Texts by font; a widget without text still measures with its font (size hints).
    std::map<QString, std::pair<QFont, QString>> byFont;
    auto take = [&byFont](const QWidget* w) {
        QString text;
        if (auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
        if (auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
        if (auto* c = qobject_cast<const QComboBox*>(w)) text = c->currentText();
        if (auto* e = qobject_cast<const QLineEdit*>(w)) text = e->text() + e->placeholderText();
        if (text.isEmpty()) text = QStringLiteral("0");
        auto& entry = byFont[w->font().key()];
        entry.first = w->font();
        if (!entry.second.contains(text)) entry.second += text;
    };
    // findChildren leaves out the root itself, so it is taken separately.
    take(root);
    for (const QWidget* w : root->findChildren<QWidget*>()) take(w);
    for (auto& [key, entry] : byFont) addFont(root, entry.first, entry.second);
}

void FirstShowWarmUp::addFont(const QWidget* root, const QFont& font, const QString& text) {
    // The widget may be gone by the time the step runs; the step then does nothing but still
    // counts as run. Resolution is read at that moment, not when queued.
    add([guard = QPointer<const QWidget>(root), font, text] {
        if (guard) warmUpFont(font, text, guard->logicalDpiY(), guard->devicePixelRatioF());
    });
}

bool FirstShowWarmUp::runOne() {
    if (done()) return false;
    // Finished steps stay in the vector, so ran() can be compared with a size() noted earlier.
    steps_[next_++]();
    return true;
}

}  // namespace tav
