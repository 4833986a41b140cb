/*
 * Compares the live block and text counts before, during and after the scope of a collector. Each
 * test takes its baseline first, so blocks left over from elsewhere do not disturb the result.
 * What is still registered when the scope ends is freed, whether it ends normally or by an
 * exception.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "ship/no/ind/core/Ship_GarbageCollector.h"
#include "vemo/error.h"
#include "vemo/sm.h"
#include "vemo/text.h"

namespace {

using Vemo::Ship::GarbageCollector;

TEST(GarbageCollector, FreesEverythingAtScopeEnd) {
    std::size_t blocks = SM_ask_live_count(), texts = TEXT_ask_live_count();
    {
        GarbageCollector gc;
        gc.AddPointer(SM_alloc(10));
        gc.AddPointer(nullptr);
        gc.AddText(TEXT_create("a"));
        gc.AddText(nullptr);
        auto* arr = static_cast<TEXT_p_t*>(SM_alloc(3 * sizeof(TEXT_p_t)));
        arr[0] = TEXT_create("x");
        arr[1] = nullptr;
        arr[2] = TEXT_create("z");
        gc.AddTextArray(arr, 3);
        gc.AddTextArray(nullptr, 5);
        // Two blocks are live, the 10 byte one and the array itself, and three texts, "a", "x" and
        // "z". The null entries add nothing.
        EXPECT_EQ(SM_ask_live_count(), blocks + 2);
        EXPECT_EQ(TEXT_ask_live_count(), texts + 3);
    }
    EXPECT_EQ(SM_ask_live_count(), blocks);
    EXPECT_EQ(TEXT_ask_live_count(), texts);
}

TEST(GarbageCollector, FreesWhenTheScopeIsLeftByAnError) {
    std::size_t blocks = SM_ask_live_count();
    try {
        GarbageCollector gc;
        gc.AddPointer(SM_alloc(10));
        ERROR_raise("t", 1, 70, "boom");
    } catch (Vemo::Error::Exception&) {
    }
    try {
        GarbageCollector gc;
        gc.AddPointer(SM_alloc(10));
        throw std::runtime_error("std");
    } catch (std::exception&) {
    }
    EXPECT_EQ(SM_ask_live_count(), blocks);
}

TEST(GarbageCollector, ResetValueKeepsOnlyTheFirstRegistrationAlive) {
    std::size_t blocks = SM_ask_live_count();
    void* handedOn = SM_alloc(8);
    void* twice = SM_alloc(8);
    {
        GarbageCollector gc;
        gc.AddPointer(handedOn);
        gc.ResetValue(handedOn);
        gc.ResetValue(reinterpret_cast<void*>(0x1234));  // never registered: no change
        // Registered twice: the reset clears the first entry; the second one
        // still frees the block exactly once.
        gc.AddPointer(twice);
        gc.AddPointer(twice);
        gc.ResetValue(twice);
    }
    // Only handedOn outlives the scope, because its reset took it out of the collector. The test
    // owns it again and frees it by hand.
    EXPECT_EQ(SM_ask_live_count(), blocks + 1);
    SM_free(handedOn);
    EXPECT_EQ(SM_ask_live_count(), blocks);
}

}  // namespace
