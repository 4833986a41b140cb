// Progress bars for long operations. On a terminal the bar is drawn on
// standard error and redrawn in place; otherwise (a pipe, a log file, a test)
// nothing is written. Every update is also kept, for listings and tests.
#pragma once
#include <string>
#include <vector>

namespace Vemo {

class ProgressBar {
public:
    static ProgressBar* Create();
    // Shows `text` with the position in the range [low, high].
    void Update(const char* text, int low, int high, int position);
    // Ends a bar that ran to its end.
    static void Delete(ProgressBar* bar);
    // Ends a bar whose operation failed.
    static void Destroy(ProgressBar* bar);

    struct Step {
        std::string text;
        int low = 0;
        int high = 0;
        int position = 0;
    };
    // The updates of every bar since the last clear, oldest first.
    static std::vector<Step> AskUpdates();
    static void ClearUpdates();
    // Whether bars are drawn (standard error is a terminal); tests may
    // force it off or on.
    static bool IsDrawn();
    static void SetDrawn(bool drawn);
    // Bars currently open.
    static int AskOpenCount();

private:
    ProgressBar() = default;
    ~ProgressBar() = default;
    void Finish(bool failed);
    bool m_drawnAny = false;
};

}  // namespace Vemo
