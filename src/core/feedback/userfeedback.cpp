/*
 * Appends an event to one ordered list for each call, so the sequence of messages, busy states and
 * pauses can be read back afterwards. Questions and file dialogs also take their answers from the
 * front of two queues, one per call, and fall back to a fixed answer when the queue is empty. The
 * query methods at the end scan the event list and change nothing.
 */
#include "feedback/userfeedback.h"

namespace tav {

void RecordingFeedback::showmess(const QString& text) {
    events.push_back({"showmess", text});
}
void RecordingFeedback::information(const QString& text) {
    events.push_back({"information", text});
}
void RecordingFeedback::warning(const QString& text) {
    events.push_back({"warning", text});
}
bool RecordingFeedback::confirm(const QString& text) {
    // The question is recorded before an answer is looked up, so it is listed whatever the answer.
    events.push_back({"confirm", text});
    if (confirmAnswers.empty()) return true;
    bool a = confirmAnswers.front();
    confirmAnswers.pop_front();
    return a;
}
void RecordingFeedback::errorBox(const QString& text) {
    events.push_back({"error", text});
}
void RecordingFeedback::setBusyText(const QString& text) {
    events.push_back({"busyText", text});
}
void RecordingFeedback::busyOn() {
    busyVisible = true;
    events.push_back({"busyOn", {}});
}
void RecordingFeedback::busyOff() {
    busyVisible = false;
    events.push_back({"busyOff", {}});
}
void RecordingFeedback::progressStart(int maximum) {
    events.push_back({"progressStart", {}, maximum});
}
void RecordingFeedback::progressStep() {
    events.push_back({"progressStep", {}});
}
void RecordingFeedback::progressHide() {
    events.push_back({"progressHide", {}});
}
void RecordingFeedback::hourglass(bool on) {
    // Counts nesting: the depth returns to 0 only when pushes and pops balance, and a pop without
    // a push makes it negative.
    hourglassDepth += on ? 1 : -1;
    events.push_back({on ? "hourglassOn" : "hourglassOff", {}});
}
void RecordingFeedback::pause(int ms) {
    events.push_back({"pause", {}, ms});
}
bool RecordingFeedback::fileDialog(bool save, const QString&, const QString&,
                                   const QString& initialPath, QString& chosenPath) {
    // The event keeps the initial path as its text and 1 for save or 0 for open as its value;
    // filter and default extension are not recorded.
    events.push_back({"dialog", initialPath, save ? 1 : 0});
    if (dialogAnswers.empty()) return false;
    QString a = dialogAnswers.front();
    dialogAnswers.pop_front();
    // An empty answer is used up like any other but cancels, and chosenPath stays as the caller
    // passed it.
    if (a.isEmpty()) return false;
    chosenPath = a;
    return true;
}

QStringList RecordingFeedback::messages() const {
    QStringList out;
    for (const auto& e : events)
        if (e.kind == "showmess" || e.kind == "information" || e.kind == "warning" ||
            e.kind == "confirm" || e.kind == "error")
            out << e.text;
    return out;
}

int RecordingFeedback::count(const QString& kind) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise; an unknown kind gives 0.
    for (const auto& e : events) n += e.kind == kind;
    return n;
}

int RecordingFeedback::totalPauseMs() const {
    int t = 0;
    for (const auto& e : events)
        if (e.kind == "pause") t += e.value;
    return t;
}

}  // namespace tav
