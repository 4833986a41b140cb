// The fixture of the sheet-service tests: a fresh millimetre part, and the
// count of live kernel bodies by which a test sees that a failure left
// nothing behind.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "vemo/kernel.h"
#include "vemo/part.h"

class SheetPartTest : public ::testing::Test {
protected:
    explicit SheetPartTest(const char* fileName) : m_fileName(fileName) {}
    void SetUp() override {
        PART_close_all();
        m_part = PART_create_part((::testing::TempDir() + m_fileName).c_str(), PART_UNITS_METRIC);
        m_cm = PART_ask_cm_part_of_part_p(m_part);
    }
    void TearDown() override { PART_close_all(); }

    static int LiveBodies() {
        int n = 0;
        QG_SESSION_ask_bodies(&n, nullptr);
        return n;
    }

    PART_part* m_part = nullptr;
    CM_part* m_cm = nullptr;

private:
    std::string m_fileName;
};
