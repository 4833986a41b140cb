#include "part_info.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "vemo/attr.h"
#include "vemo/cformat.h"
#include "vemo/datum.h"
#include "vemo/error.h"
#include "vemo/feature.h"
#include "vemo/feature_body.h"
#include "vemo/kernel.h"
#include "vemo/kernel_check.h"
#include "vemo/object.h"
#include "vemo/part.h"

namespace keelform_app {

namespace {

std::string stateOf(const Vemo::FEATURE_RECORD* record) {
    using namespace Vemo;
    int state = record->GetState();
    if (FREC_is_suppressed(record)) return "suppressed";
    if (state & FREC_STATE_FAILED) return "failed";
    if (state & FREC_STATE_OUT_OF_DATE) return "out of date";
    if (state & FREC_STATE_BUILT) return "built";
    return "not built";
}

std::string valueText(const Vemo::Attr::Value& v) {
    using namespace Vemo::Attr;
    switch (v.GetType()) {
        case TYPE_INTEGER: return std::to_string(v.GetInteger());
        case TYPE_REAL: {
            std::string unit = v.GetUnit().str();
            return Vemo::FormatC("%.6f", v.GetReal()) + (unit.empty() ? "" : " " + unit);
        }
        case TYPE_BOOLEAN: return v.GetLogical() ? "true" : "false";
        case TYPE_DATE: return v.GetString().str();
        case TYPE_STRING: return "\"" + v.GetString().str() + "\"";
    }
    return std::string();
}

// The body's measure in part units: the volume of a solid, the area of a
// sheet, the length of a wire.
std::string measureOf(tag_t body, double scale, const char* unit) {
    int type = 0;
    QG_BODY_ask_type(body, &type);
    double amount = 0.0;
    QG_TOPOL_eval_mass_props(1, &body, 1.0, nullptr, &amount, nullptr, nullptr, nullptr, nullptr);
    switch (type) {
        case QG_BODY_type_solid: return Vemo::FormatC("solid, volume %.3f %s^3", amount / std::pow(scale, 3), unit);
        case QG_BODY_type_sheet: return Vemo::FormatC("sheet, area %.3f %s^2", amount / std::pow(scale, 2), unit);
        case QG_BODY_type_wire: return Vemo::FormatC("wire, length %.3f %s", amount / scale, unit);
    }
    return "body";
}

}  // namespace

void PrintWrapped(const std::vector<std::string>& words) {
    std::string line = " ";
    for (const std::string& word : words) {
        if (line.size() + word.size() + 1 > 100) {
            std::printf("%s\n", line.c_str());
            line = " ";
        }
        line += " " + word;
    }
    if (line.size() > 1) std::printf("%s\n", line.c_str());
}

int PrintPartInfo(const std::string& path) {
    using namespace Vemo;
    PART_part* part = nullptr;
    try {
        part = PART_open(path);
    } catch (const Error::Exception& e) {
        std::fprintf(stderr, "keelform: error %d: %s\n", e.askCode(), e.askText().c_str());
        return 1;
    }
    try {
        const bool metric = PART_ask_units(part) == PART_UNITS_METRIC;
        const char* unit = metric ? "mm" : "in";
        const double scale = PART_ask_kernel_scale(part);
        std::printf("part: %s (%s)\n", PART_ask_filename_of_part(part), metric ? "millimetres" : "inches");

        std::vector<FEATURE_RECORD*> records = FREC_ask_all_frecs_of_part(PART_ask_cm_part_of_part_p(part));
        std::printf("features: %zu\n", records.size());
        for (std::size_t i = 0; i < records.size(); ++i)
            std::printf("  %zu %s: %s\n", i + 1, FREC_ask_name(records[i]).utf8_str(), stateOf(records[i]).c_str());

        std::vector<std::string> bodies;
        for (FEATURE_RECORD* record : records) {
            tag_t body = FREC_ask_kernel_body(record);
            if (!body) continue;
            logical valid = 0;
            QG_BODY_check(body, &valid);
            bodies.push_back(FREC_ask_name(record).str() + ": " + measureOf(body, scale, unit) + ", " +
                             (valid ? "valid" : "NOT VALID"));
        }
        std::printf("bodies: %zu\n", bodies.size());
        for (const std::string& b : bodies) std::printf("  %s\n", b.c_str());

        std::vector<std::string> planes;
        for (tag_t plane : OBJ_ask_objects_of_type(part, OBJ_TYPE_DATUM_PLANE)) {
            std::string name = OBJ_ask_name(plane).str();
            if (!name.empty()) planes.push_back(name);
        }
        std::printf("named datum planes: %zu\n", planes.size());
        PrintWrapped(planes);

        std::vector<Attr::UserAttribute> attributes = Attr::GetUserAttributes(part->ask_tag());
        std::printf("attributes: %zu\n", attributes.size());
        for (const Attr::UserAttribute& a : attributes)
            std::printf("  %s = %s\n", a.title.utf8_str(), valueText(a.value).c_str());
    } catch (const Error::Exception& e) {
        std::fprintf(stderr, "keelform: %s: error %d: %s\n", path.c_str(), e.askCode(), e.askText().c_str());
        return 1;
    }
    return 0;
}

}  // namespace keelform_app
