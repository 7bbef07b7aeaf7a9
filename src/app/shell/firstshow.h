#pragma once
// The one-off costs of a window's first paint, paid beforehand in small steps that a caller runs
// from its event loop one at a time (the start-up runs them while its restore waits for the
// disk): the font engines of the widgets' texts (fontconfig's matching, the fallback faces of
// the Japanese text, the glyph caches), their style polish and similar work that the first
// paint would otherwise do all at once.

#include <QFont>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace tav {

class FirstShowWarmUp {
  public:
    // One step per distinct font of `root`'s widgets: their texts drawn once with it into a
    // scratch image of the screen's resolution.
    void addFontsOf(const QWidget* root);
    // One step: `text` drawn with `font` in `root`'s resolution.
    void addFont(const QWidget* root, const QFont& font, const QString& text);
    // One step of any other kind.
    void add(std::function<void()> step) { steps_.push_back(std::move(step)); }

    // Runs the next step; false when none was left.
    bool runOne();
    bool done() const { return next_ >= steps_.size(); }
    std::size_t size() const { return steps_.size(); }
    std::size_t ran() const { return next_; }

  private:
    std::vector<std::function<void()>> steps_;
    std::size_t next_ = 0;
};

// Makes `threads` threads of the shared thread pool start now (each waits a moment for the
// others, so that they all exist at once), rather than in the first parallel work, where each
// new thread would take the caller's core as it starts. Does not wait for them.
void warmUpThreadPool(int threads);

// Draws `text` once with `font` as a widget of the given resolution would: loads its font
// engines and fills their glyph caches.
void warmUpFont(const QFont& font, const QString& text, qreal logicalDpi, qreal devicePixelRatio);

}  // namespace tav
