// An Open CASCADE failure that a kernel wrapper missed and that reaches an
// automation export: the export's guard takes it with 65 and the system log
// names the failure, as the kernel's translator describes it.
#include <gtest/gtest.h>

#include <Standard_ConstructionError.hxx>

#include <exception>
#include <string>

#include "vemo/error.h"
#include "vemo/error_convert.h"
#include "vemo/jam.h"
#include "vemo/kernel.h"

using namespace Vemo;

namespace {

TEST(KernelFailureGuard, AFailureLeavingACallEndsAt65AndIsNamedInTheLog) {
    Error::ClearSystemLog();
    int code = 0;
    JAM::ExportGuard guard;
    try {
        throw Standard_ConstructionError("the points coincide");
    } catch (...) {
        code = guard.Caught();
    }
    EXPECT_EQ(code, ERROR_HARDWARE_EXCEPTION);
    std::string log;
    for (const std::string& line : Error::AskSystemLog()) log += line;
    EXPECT_NE(log.find("Note 65: An automation call ended by an exception it could not turn into a code: "
                       "The geometric computation failed (Standard_ConstructionError: the points coincide)."),
              std::string::npos)
        << log;
    // Held outside its handler, the failure converts to the kernel's code.
    std::exception_ptr held = std::make_exception_ptr(Standard_ConstructionError("again"));
    EXPECT_EQ(Error::Convert(held).askCode(), QG_ERROR_failed);
}

}  // namespace
