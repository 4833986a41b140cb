// Progress bars: drawn on a terminal, silent elsewhere.
#include "vemo/progress.h"

#include <unistd.h>

#include <cstdio>

namespace Vemo {

namespace {

// Keeps a log of progress steps and a count of open bars, and draws a text bar on stderr when
// drawing is on. Create raises the count; Delete and Destroy run Finish, which lowers it, and then
// free the bar. Update logs its step before testing for drawing, so AskUpdates works without a
// terminal too.
struct ProgressState {
    std::vector<ProgressBar::Step> updates;
    int open = 0;
    int drawn = -1;  // -1: not decided yet
};

ProgressState& state() {
    static ProgressState* s = new ProgressState;
    return *s;
}

const int kWidth = 30;

}  // namespace

bool ProgressBar::IsDrawn() {
    ProgressState& s = state();
    // The terminal test runs once and its answer is kept; SetDrawn overrides it at any time.
    if (s.drawn < 0) s.drawn = isatty(fileno(stderr)) ? 1 : 0;
    return s.drawn == 1;
}

void ProgressBar::SetDrawn(bool drawn) { state().drawn = drawn ? 1 : 0; }

ProgressBar* ProgressBar::Create() {
    ++state().open;
    return new ProgressBar;
}

void ProgressBar::Update(const char* text, int low, int high, int position) {
    state().updates.push_back(Step{text ? text : "", low, high, position});
    if (!IsDrawn()) return;
    int span = high - low;
    // Low 0, high 10, position 4 gives 4 * 30 / 10 = 12 filled cells; an empty or reversed range
    // shows as full, which also avoids dividing by zero.
    int done = span > 0 ? (position - low) * kWidth / span : kWidth;
    if (done < 0) done = 0;
    if (done > kWidth) done = kWidth;
    std::fprintf(stderr, "\r%s [", text ? text : "");
    for (int i = 0; i < kWidth; ++i) std::fputc(i < done ? '#' : '.', stderr);
    std::fprintf(stderr, "] %d/%d", position - low, span);
    std::fflush(stderr);
    m_drawnAny = true;
}

void ProgressBar::Finish(bool failed) {
    if (m_drawnAny && IsDrawn()) {
        // Clear the bar's line; a failure leaves room for the error below.
        std::fputs(failed ? "\n" : "\r\033[K", stderr);
        std::fflush(stderr);
    }
    if (state().open > 0) --state().open;
}

void ProgressBar::Delete(ProgressBar* bar) {
    if (!bar) return;
    bar->Finish(false);
    delete bar;
}

void ProgressBar::Destroy(ProgressBar* bar) {
    if (!bar) return;
    bar->Finish(true);
    delete bar;
}

std::vector<ProgressBar::Step> ProgressBar::AskUpdates() { return state().updates; }
void ProgressBar::ClearUpdates() { state().updates.clear(); }
int ProgressBar::AskOpenCount() { return state().open; }

}  // namespace Vemo
