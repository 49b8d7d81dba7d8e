#pragma once

#include "app/AppState.h"

// A state record with default settings and an empty table of reading times,
// made once. A fresh state record holds that table at full size: making one for
// every input would take most of a fuzzer's time. Copies of this one are cheap.
inline const AppState &emptyTablesState()
{
    static const AppState state = [] {
        AppState s;
        s.ReadingTimes.clear();
        return s;
    }();
    return state;
}
