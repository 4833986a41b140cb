// The error reported last (ERROR_report): a caller that only gets a code
// back from a check that reports and answers its code (a builder's
// validation) finds the check's own words with it.
#pragma once
#include <cstddef>
#include <string>

namespace Vemo {
namespace Error {

struct ReportedError {
    int code = 0;
    std::string text;
    std::size_t serial = 0;  // how many errors were reported, this one included
};
ReportedError AskLastReportedError();

}  // namespace Error
}  // namespace Vemo
