// The standard-part registration at yard sizes.
//
// A registration of 100, 1 000 or 10 000 rows: types of ten rows each, two
// sub-types of five rows, five leaf types of one row, a configuration
// attribute per row. Each iteration asks for the record of the last type's
// last sub-type, leaf type and attribute (the lookup walks the runs), against
// scanning the rows' cells directly for the same row. Each run reports both
// times and their ratio, which stays flat as the registration grows when
// both are linear.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "ship/no/ind/stdparts/Ship_StandardPartSpreadsheetData.h"
#include "vemo/kru_spreadsheet.h"

using namespace Vemo;
using namespace Vemo::Ship;

namespace {

Tooling::KRUSpreadsheetData* Rows(int rows) {
    auto* data = new Tooling::KRUSpreadsheetData;
    Tooling::KRUParameterValue* type = data->AddParameter(UString("STD_TYPE"));
    Tooling::KRUParameterValue* sub = data->AddParameter(UString("STD_SUB_TYPE"));
    Tooling::KRUParameterValue* leaf = data->AddParameter(UString("STD_SUB_SUB_TYPE"));
    Tooling::KRUParameterValue* attr = data->AddParameter(UString("CONFIG_ATTR_1"));
    Tooling::KRUParameterValue* model = data->AddParameter(UString("MODEL"));
    for (int r = 0; r < rows; ++r) {
        const std::string t = "T" + std::to_string(r / 10);
        type->AppendCell(Tooling::KRUSpreadSheetCell(UString(t + "(P" + std::to_string(r / 10) + ")")));
        sub->AppendCell(Tooling::KRUSpreadSheetCell(UString("S" + std::to_string(r / 5 % 2))));
        leaf->AppendCell(Tooling::KRUSpreadSheetCell(UString("L" + std::to_string(r % 5))));
        attr->AppendCell(Tooling::KRUSpreadSheetCell(UString("A" + std::to_string(r))));
        model->AppendCell(Tooling::KRUSpreadSheetCell(UString("m" + std::to_string(r) + ".prt")));
    }
    return data;
}

// The row whose four cells are the texts (type compared before "("), by a
// plain scan of the cells.
int Scan(const Tooling::KRUSpreadsheetData& data, const std::string& type, const std::string& sub,
         const std::string& leaf, const std::string& attr) {
    const Tooling::KRUParameterValue* t = data.GetParameter(0);
    const Tooling::KRUParameterValue* s = data.GetParameter(1);
    const Tooling::KRUParameterValue* l = data.GetParameter(2);
    const Tooling::KRUParameterValue* a = data.GetParameter(3);
    for (int r = 0; r < t->GetNumCells(); ++r) {
        const std::string cell = t->GetCell(r)->GetValue(0).str();
        if (cell.compare(0, cell.find('('), type) == 0 && s->GetCell(r)->GetValue(0).str() == sub &&
            l->GetCell(r)->GetValue(0).str() == leaf && a->GetCell(r)->GetValue(0).str() == attr)
            return r;
    }
    return -1;
}

void BM_RegistrationLookup(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    StandardPartSpreadsheetData registration;
    registration.Init(Rows(rows));
    const int last = rows - 1;
    const std::string type = "T" + std::to_string(last / 10), sub = "S" + std::to_string(last / 5 % 2),
                      leaf = "L" + std::to_string(last % 5), attr = "A" + std::to_string(last);
    double module = 0, direct = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        int row = registration.GetActiveRow(UString(type), UString(sub), UString(leaf), UString(attr));
        auto t1 = std::chrono::steady_clock::now();
        int scanned = Scan(*registration.SheetData(), type, sub, leaf, attr);
        auto t2 = std::chrono::steady_clock::now();
        if (row != last || scanned != last) state.SkipWithError("the lookup found another row");
        benchmark::DoNotOptimize(row);
        module += std::chrono::duration<double>(t1 - t0).count();
        direct += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["lookup_us"] = 1e6 * module / n;
    state.counters["scan_us"] = 1e6 * direct / n;
    state.counters["ratio"] = direct > 0 ? module / direct : 0;
}
BENCHMARK(BM_RegistrationLookup)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
