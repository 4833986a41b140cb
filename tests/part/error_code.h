// The code of the error a call raises, 0 when it raises none (shared by the
// part, object-manager, expression, feature, drafting and host automation
// tests).
#pragma once
#include <functional>

#include "vemo/error.h"

inline int CodeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (Vemo::Error::Exception& e) {
        return e.askCode();
    }
    return 0;
}
