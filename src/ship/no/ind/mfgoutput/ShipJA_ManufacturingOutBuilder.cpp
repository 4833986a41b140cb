// The plate-cutting output builder: for every plate part of the displayed
// assembly one XML file (contours, markings, labels and the configured part
// data, in the plate's own coordinates) and a row of the summary sheet. The
// run changes nothing in the model: every temporary body and curve goes
// with the undo mark it rolls back to, and its run state is released
// however the run ends.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ship/no/ind/ShipJA_ManufacturingOutBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_PlatePreparation_SchemaRegistrant.h"
#include "ship/no/ind/core/ship_body_classification.h"
#include "ship/no/ind/core/ship_body_reduction.h"
#include "ship/no/ind/core/ship_utils_common.h"
#include "ship/no/ind/core/ship_utils_config.h"
#include "ship/no/ind/core/ship_utils_kernel.h"
#include "ship/no/ind/core/ship_utils_units.h"
#include "ship/no/ind/mfgoutput/Ship_ManufacturingOutConfig.h"
#include "ship/no/ind/mfgoutput/Ship_ManufacturingOutCurveApprox.h"
#include "ship/no/ind/mfgoutput/Ship_ManufacturingOutCuttingFace.h"
#include "ship/no/ind/mfgoutput/Ship_ManufacturingOutState.h"
#include "ship/no/ind/mfgoutput/ship_plate_preparation_internal.h"
#include "ship/no/ind/rules/shipzr_utils.h"
#include "ship/no/ind/core/ship_undo_marks.h"
#include "vemo/cformat.h"
#include "vemo/csys.h"
#include "vemo/env.h"
#include "vemo/error.h"
#include "vemo/file_time.h"
#include "vemo/kernel.h"
#include "vemo/listwin.h"
#include "vemo/modeling.h"
#include "vemo/occurrence.h"
#include "vemo/om.h"
#include "vemo/om_host.h"
#include "vemo/om_undo.h"
#include "vemo/output_file.h"
#include "vemo/part.h"
#include "vemo/rule.h"
#include "vemo/sheet_loops.h"
#include "vemo/sm.h"
#include "vemo/text.h"
#include "vemo/spreadsheet.h"
#include "vemo/spreadsheet_append.h"
#include "vemo/xml_edit.h"

namespace Vemo {
namespace ShipJA {

namespace {

namespace MO = Vemo::Ship::MfgOut;
namespace K = Vemo::Ship::Kernel;

const char kMfgOutSource[] = "src/ship/no/ind/ShipJA_ManufacturingOutBuilder";
const char kMfgOutNamespace[] = "http://www.keelform.org/schema/cutting-interface";
const char kMfgOutXsi[] = "http://www.w3.org/2001/XMLSchema-instance";

std::string mfgOutDirectoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

bool mfgOutIsDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string mfgOutRealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// A name from part attributes that may only name places below the base:
// relative, without ".." components.
bool mfgOutNameStaysBelow(const std::string& name) {
    if (name.empty()) return true;
    if (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':')) return false;
    std::size_t at = 0;
    while (at <= name.size()) {
        const std::size_t next = name.find_first_of("/\\", at);
        const std::string component = name.substr(at, next == std::string::npos ? std::string::npos : next - at);
        if (component == "..") return false;
        if (next == std::string::npos) break;
        at = next + 1;
    }
    return true;
}

bool mfgOutIsBelow(const std::string& path, const std::string& base) {
    return path == base || (path.size() > base.size() && path.compare(0, base.size(), base) == 0 &&
                            (base.back() == '/' || path[base.size()] == '/'));
}

// The XML file's path of the current part: the directory of the summary
// sheet joined with XMLSubdirectoryName (created as needed) and
// XMLFileName; "" when it cannot be had, after the log line that says why.
std::string mfgOutXmlPath(const std::string& summary) {
    MO::RunState& s = MO::State();
    if (s.xmlSubdirectoryName.empty()) {
        MO::Log("No XML output file path", 0);
        return "";
    }
    const std::string base = mfgOutDirectoryOf(summary);
    const std::string realBase = mfgOutRealPath(base);
    const std::string& sub = s.xmlSubdirectoryName;
    const std::string& file = s.xmlFileName;
    const bool safe = !realBase.empty() && mfgOutNameStaysBelow(sub) && mfgOutNameStaysBelow(file) &&
                      file.find_first_of("/\\") == std::string::npos;
    if (!safe) {
        MO::Log("Cannot create directory for XML output file", 0);
        return "";
    }
    std::string directory = base;
    std::size_t at = 0;
    bool failed = false;
    while (at < sub.size()) {
        const std::size_t next = sub.find_first_of("/\\", at);
        const std::string component = sub.substr(at, next == std::string::npos ? std::string::npos : next - at);
        at = next == std::string::npos ? sub.size() : next + 1;
        if (component.empty() || component == ".") continue;
        directory += "/" + component;
        if (failed) continue;
        if (mfgOutIsDirectory(directory)) {
            // A folder on the way that is a link out of the base stops the
            // walk before anything is made beyond it.
            if (!mfgOutIsBelow(mfgOutRealPath(directory), realBase)) failed = true;
            continue;
        }
        if (mkdir(directory.c_str(), 0777) != 0 && errno != EEXIST) {
            MO::Log("Cannot create sub-directory for XML output file", 0);
            failed = true;
        }
    }
    // A symbolic link on the way may not lead out of the base.
    const std::string realDirectory = mfgOutRealPath(directory);
    if (!mfgOutIsDirectory(directory) || realDirectory.empty() || !mfgOutIsBelow(realDirectory, realBase) ||
        file.empty()) {
        MO::Log("Cannot create directory for XML output file", 0);
        return "";
    }
    const std::string path = directory + "/" + file;
    struct stat link;
    if (lstat(path.c_str(), &link) == 0 && !S_ISREG(link.st_mode)) {
        MO::Log("Cannot create directory for XML output file", 0);
        return "";
    }
    s.dynamic[MO::DynXMLSubdirectoryName] = Ship::TextAsUtf8(directory);
    return path;
}

// Why no summary can be written at the path, "" when it can: its folder
// must be there and writable (a folder without any write permission is
// read-only also for a user the system would let write it). Checked before
// anything is written, so that a summary that cannot be saved stops the run
// at once.
std::string mfgOutSummaryProblem(const std::string& summary) {
    if (summary.empty()) return "";
    const std::string folder = mfgOutDirectoryOf(summary);
    struct stat info;
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return "its folder does not exist";
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(folder.c_str(), W_OK | X_OK) != 0)
        return "its folder is read-only";
    // What may stand at the path itself (a part, a user's file, a folder) is
    // the output guard's to say: opening the summary, next, asks it.
    return "";
}

// The object a rule-language chain names, or 0; a chain that names none
// leaves no error behind for the next host call.
tag_t mfgOutRuleTag(const char* chain) {
    TEXT_s* rule = TEXT_create(chain);
    const tag_t object = SHIPZR_ask_child_tag(rule);
    TEXT_free(rule);
    if (!object) KBL_clear_error();
    return object;
}

// A factor the rule language gives. One that cannot be read, or is no
// positive number, leaves its direction unscaled after a log line: a zero
// factor would put every marking of the plate onto one line.
double mfgOutRuleFactor(const char* chain) {
    TEXT_s* rule = TEXT_create(chain);
    double value = 0;
    const bool read = SHIPZR_ask_zr_double(rule, &value) == 0 && value > 0;
    TEXT_free(rule);
    KBL_clear_error();
    if (read) return value;
    MO::Log(FormatC("Shrink factor %s cannot be read; taken as 1", chain).c_str(), 0);
    return 1.0;
}

// The plate system of the part's preparation (or of the yard's rule-language
// shrink or flatten instance), or the identity after a log line; with a
// system the shrink factors too.
void mfgOutPlateSystem() {
    MO::RunState& s = MO::State();
    unsigned csys = 0;
    double fx = 0, fy = 0;
    Ship::PlatePreparation::GetShrinkCsysAndFactors(&csys, &fx, &fy);
    if (!csys) {
        if ((csys = mfgOutRuleTag("Root:shrinkfactor:scaledFeature:Csys:")) != 0) {
            fx = mfgOutRuleFactor("Root:shrinkfactor:scaledFeature:Scale_Xdirection:");
            fy = mfgOutRuleFactor("Root:shrinkfactor:scaledFeature:Scale_Ydirection:");
        } else if ((csys = mfgOutRuleTag("Root:flatPattern:scaledBody:Csys:")) != 0) {
            fx = mfgOutRuleFactor("Root:flatPattern:scaledBody:Scale_Xdirection:");
            fy = mfgOutRuleFactor("Root:flatPattern:scaledBody:Scale_Ydirection:");
        }
    }
    double origin[3], matrix[9];
    if (csys && CSYS_ask(csys, origin, matrix)) {
        for (int r = 0; r < 3; ++r) {
            s.origin[r] = origin[r];
            for (int c = 0; c < 3; ++c) s.rows[r][c] = matrix[3 * r + c];
        }
        s.hasShrink = true;
        s.factors[0] = fx;
        s.factors[1] = fy;
    } else {
        MO::Log("Cannot find plate preparation feature CSYS", 0);
    }
}

// The shrink transform C·S·C⁻¹ about the plate system, on part-unit points.
void mfgOutShrinkTransform() {
    MO::RunState& s = MO::State();
    if (!s.hasShrink) return;
    const double f[3] = {s.factors[0], s.factors[1], 1.0};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double m = 0;
            for (int k = 0; k < 3; ++k) m += s.rows[k][i] * f[k] * s.rows[k][j];
            s.shrink[i][j] = m;
        }
    }
    for (int i = 0; i < 3; ++i) {
        double t = s.origin[i];
        for (int j = 0; j < 3; ++j) t -= s.shrink[i][j] * s.origin[j];
        s.shrink[i][3] = t;
    }
}

double mfgOutDiagonal(const std::vector<QG_LAMINAR_edge_s>& loop) {
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (const QG_LAMINAR_edge_s& e : loop) {
        QG_BOX_t box;
        if (QG_TOPOL_find_box(e.edge, &box) != 0) continue;
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], box.coord[k]), hi[k] = std::max(hi[k], box.coord[3 + k]);
    }
    double d[3] = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
    return K::Length(d);
}

void mfgOutWriteLoops(XML_node_t partElement) {
    MO::RunState& s = MO::State();
    std::vector<std::vector<QG_LAMINAR_edge_s>> loops;
    QG_BODY_ask_laminar_loops(s.sheet, &loops);
    if (loops.empty()) return;
    std::size_t largest = 0;
    double best = -1;
    for (std::size_t i = 0; i < loops.size(); ++i) {
        const double d = mfgOutDiagonal(loops[i]);
        if (d > best) best = d, largest = i;
    }
    std::swap(loops[0], loops[largest]);
    const double k2p = Ship::Units::KernelToPart();
    std::vector<std::vector<std::pair<double, double>>> outlines;
    for (std::size_t l = 0; l < loops.size(); ++l) {
        XML_node_t loop = XML_create_element(s.out, "Loop");
        std::vector<MO::CurveRef> curves;
        for (const QG_LAMINAR_edge_s& e : loops[l]) {
            MO::CurveRef ref;
            int cls = 0;
            double ends[2][3];
            logical sense = 1;
            QG_EDGE_ask_geometry(e.edge, 1, &ref.curve, &cls, ends, &ref.interval, &sense);
            ref.reversed = (e.reversed != 0) == (sense != 0);
            curves.push_back(ref);
        }
        if (l == 0 && !curves.empty()) {
            const MO::CurveRef& first = curves.front();
            double p[3];
            QG_CURVE_eval(first.curve, first.interval.value[first.reversed ? 1 : 0], 0, p);
            double d[3] = {p[0] * k2p - s.origin[0], p[1] * k2p - s.origin[1], p[2] * k2p - s.origin[2]};
            s.planeOffset = K::Dot(d, s.normal);
        }
        std::vector<tag_t> levelEdges;
        std::vector<std::pair<double, double>> outline;
        for (const MO::CurveRef& ref : curves) {
            const double tm = 0.5 * (ref.interval.value[0] + ref.interval.value[1]);
            double p[3];
            QG_CURVE_eval(ref.curve, tm, 0, p);
            for (double& c : p) c *= k2p;
            if (tag_t edge = MO::SolidEdgeNear(p)) levelEdges.push_back(edge);
            std::vector<std::pair<double, double>> piece = MO::PlatePolyline(ref.curve, ref.interval, false);
            if (ref.reversed) std::reverse(piece.begin(), piece.end());
            outline.insert(outline.end(), piece.begin(), piece.end());
        }
        outlines.push_back(outline);
        MO::FillLevel("loop_level", false, levelEdges);
        MO::CopyProperties(loop, MO::DestLoop, l == 0 ? MO::SubOuterLoop : MO::SubInnerLoop);
        for (const MO::CurveRef& ref : curves)
            if (!MO::WriteCurve(loop, ref, false)) MO::Log("Cannot approximate edge", static_cast<int>(ref.curve));
        MO::ResetLevel("loop_level");
        XML_append_child(partElement, loop);
    }
    MO::AddPlateEdges(outlines);
}

std::time_t mfgOutModified(const std::string& path) {
    std::time_t created = 0, modified = 0;
    ENV_ask_file_times(path.c_str(), &created, &modified);
    return modified;
}

void mfgOutProcessPart(PART_part* part, const std::string& summary, std::time_t configTime) {
    MO::RunState& s = MO::State();
    s.problems = 1;
    s.part = part;
    const tag_t partTag = OM_ask_object_tag(part);
    // Start from the identity placement and no shrink, then take the plate
    // system's placement.
    for (int r = 0; r < 3; ++r) {
        s.origin[r] = 0;
        for (int c = 0; c < 3; ++c) s.rows[r][c] = r == c ? 1 : 0;
    }
    s.hasShrink = false;
    s.mirrored = false;
    s.planeOffset = 0;
    s.normal[0] = s.normal[1] = 0, s.normal[2] = 1;
    mfgOutPlateSystem();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) s.shrink[i][j] = i == j ? 1 : 0;
    // The output document and its root with the schema location.
    s.out = XML_create_document_ns("orvosdci", "RareVireDesignCuttingInterface", kMfgOutNamespace, "UTF-8");
    s.outRoot = XML_ask_root(s.out);
    XML_declare_namespace(s.outRoot, "xsi", kMfgOutXsi);
    XML_set_attribute_ns(s.outRoot, "xsi", "schemaLocation",
                         (std::string(kMfgOutNamespace) + " rarevire_xml_out.xsd").c_str());
    // Find the cutting face; a system whose normal points away from it is
    // mirrored (its y axis turned) so that it faces the cut, then the shrink
    // transform is set up.
    MO::ResetLabelSpace();
    MO::FindCuttingFace(part);
    if (K::Dot(s.rows[2], s.normal) < 0) {
        for (double& c : s.rows[1]) c = -c;
        K::Cross(s.rows[0], s.rows[1], s.rows[2]);
        s.mirrored = true;
    }
    mfgOutShrinkTransform();
    // A component part takes the root's properties first; the part element
    // and the part-level values follow.
    if (!s.isRoot) MO::CopyProperties(s.outRoot, MO::DestRoot, MO::SubNone);
    XML_node_t partElement = XML_create_element(s.out, "Part");
    XML_append_child(s.outRoot, partElement);
    std::vector<tag_t> levelObjects{partTag};
    if (s.solid) levelObjects.push_back(s.solid);
    MO::FillLevel("part_level", true, levelObjects);
    // Where the file goes, and the dates of the one already there.
    s.xmlPath = mfgOutXmlPath(summary);
    std::time_t xmlTime = 0;
    bool exists = false;
    if (!s.xmlPath.empty()) {
        std::time_t created = 0, modified = 0;
        exists = ENV_ask_file_times(s.xmlPath.c_str(), &created, &modified);
        if (exists) {
            s.dynamic[MO::DynXMLCreationDate] = ENV_format_date_time(created);
            s.dynamic[MO::DynXMLModifiedDate] = ENV_format_date_time(modified);
            xmlTime = modified;
        } else {
            s.dynamic[MO::DynXMLCreationDate] = ENV_format_date_time(std::time(nullptr));
            s.dynamic[MO::DynXMLModifiedDate].reset();
        }
        s.dynamic[MO::DynXMLFileName] = Ship::TextAsUtf8(s.xmlPath);
    }
    // The file is written when it is missing, older than the part, older
    // than the configuration (unless only part changes count), or always.
    const std::time_t partTime = mfgOutModified(PART_ask_stored_file(PART_ask_filename_of_part(part)));
    const bool write = !exists || xmlTime < partTime || (xmlTime < configTime && s.xmlUpdate != "OnPartOnly") ||
                       s.xmlUpdate == "Always";
    if (write) {
        const std::string now = ENV_format_date_time(std::time(nullptr));
        s.dynamic[MO::DynXMLModifiedDate] = now;
        if (!exists) s.dynamic[MO::DynXMLCreationDate] = now;
    }
    s.dynamic[MO::DynXMLNew] = MO::Translate(!exists ? "New" : write ? "Updated" : "Up to Date");
    // The part level again, now with the file's dates and state; the
    // properties and the summary line.
    MO::FillLevel("part_level", true, levelObjects);
    if (s.isRoot) MO::CopyProperties(s.outRoot, MO::DestRoot, MO::SubNone);
    MO::CopyProperties(partElement, MO::DestPart, MO::SubNone);
    // The summary lists a file only once it stands on disk: its row is made
    // now, with the part's values, and appended when the file was written
    // (or, up to date, left as it was).
    std::vector<std::string> row;
    const bool hasRow = MO::SpreadsheetPartRow(&row);
    bool written = !write;
    // Write the outlines; each kind of line on the plate is run once to take
    // its room in the label space, then again into the part element; then
    // the document itself. The two passes take user curves and output
    // curves in opposite orders on purpose: the written files keep the
    // output curves' markings before the user curves'.
    if (write) {
        if (!s.sheet) {
            MO::Log("No cutting face sheet body", 0);
        } else {
            mfgOutWriteLoops(partElement);
            MO::MarkingLines(nullptr);
            MO::BendLines(nullptr);
            MO::ReferenceLines(nullptr);
            MO::UserElements(nullptr);
            MO::OutputCurves(nullptr);
            MO::MarkingLines(partElement);
            MO::BendLines(partElement);
            MO::ReferenceLines(partElement);
            MO::OutputCurves(partElement);
            MO::UserElements(partElement);
            MO::TextBlock(partElement);
        }
        if (s.xmlPath.empty()) {
            MO::Log("No XML out file name", 0);
        } else if (const int code = XML_write_document(s.out, s.xmlPath.c_str())) {
            // The run goes on with the other parts; the commit fails at its
            // end with the first file that could not be written.
            const std::string why = XML_ask_last_error_text();
            MO::Log(why.c_str(), 0);
            if (!s.writeFailure) {
                s.writeFailure = code;
                s.writeFailureText = why;
            }
        } else {
            written = true;
        }
    }
    if (hasRow && written) MO::AppendSpreadsheetRow(row);
    XML_free_document(s.out);
    s.out = nullptr;
    s.outRoot = nullptr;
    std::vector<tag_t> temporary;
    for (tag_t b : {s.sheet, s.labelHolder})
        if (b && K::Alive(b)) temporary.push_back(b);
    if (!temporary.empty()) QG_ENTITY_delete(static_cast<int>(temporary.size()), temporary.data());
    s.sheet = s.labelHolder = s.cuttingFace = 0;
    MO::ResetLabelSpace();
    // Leave the part level and close the part's problem block.
    MO::ResetLevel("part_level");
    if (s.problems == 2)
        MO::Log(s.partName.empty() ? "** End of problems in processing of part"
                                   : FormatC("** End of problems in processing of part %s", s.partName.c_str()).c_str(),
                0);
    s.problems = 0;
}

std::string mfgOutSimpleName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void ManufacturingOutBuilder::InitCreate(CM_part* cm, FEATURE_RECORD* record) { init_feat_builder(cm, record); }

void ManufacturingOutBuilder::ConvertFrecToBuilderData(FEATURE_RECORD*) {}

void ManufacturingOutBuilder::implement_destroy() {
    SetConfigFile(nullptr);
    SetOutputFile(nullptr);
}

char* ManufacturingOutBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.ShipDesign.ManufacturingOutBuilder");
}

int ManufacturingOutBuilder::validate_nothrow() { return 0; }

std::vector<PART_part*> ManufacturingOutBuilder::CuttingParts() const {
    const MO::RunState& s = MO::State();
    PART_part* root = CONTEXT_ask_user_root_part_p();
    if (!root) return {};
    std::vector<tag_t> bodies;
    Ship::GetPlateBodies(0, OM_ask_object_tag(root), &bodies, nullptr);
    bodies = Ship::ReduceBodyVector(0, 17, nullptr, bodies);
    std::map<tag_t, PART_part*> parts;
    for (tag_t body : bodies) {
        const tag_t proto = K::Prototype(body);
        PART_part* part = PART_ask_part_of_object(proto);
        if (!part) continue;
        // Bodies of component parts are always taken; the root part's only
        // on the flat-solid layer.
        if (s.layerFilter == 0 || part != root || PART_ask_layer(proto) == s.layerFilter)
            parts.emplace(OM_ask_object_tag(part), part);
    }
    std::vector<PART_part*> out;
    for (const auto& p : parts) out.push_back(p.second);
    return out;
}

int ManufacturingOutBuilder::commit_feature(FEATURE_RECORD**) {
    PART_part* root = CONTEXT_ask_user_root_part_p();
    PART_part* work = CONTEXT_ask_work_part();
    MO::ResetState();
    MO::RunState& s = MO::State();
    s.algorithm = "OrvoCurveSimplification";
    s.tolerance = MODL_ask_distance_tolerance();
    s.distanceTolerance = s.tolerance;
    // Without a mark the run could not take its temporary changes back:
    // nothing is opened or written.
    const int mark = Ship::SetUndoMarkOrRaise(UNDO_ZAN_INVISIBLE, "ShipManufacturingXMLOut", kMfgOutSource, __LINE__,
                                              "Failed to set mark = code %d");
    const bool wasOpen = BASE_LISTWIN_is_open();
    BASE_LISTWIN_open_device_no_header();
    s.listOpened = !wasOpen;
    MO::LogTimed("Start of XML Output processing");
    MO::LogEmpty();

    // What the end found that the run could not do: the summary not saved,
    // or the first file not written.
    int failure = 0;
    std::string failureText;
    auto end = [&]() {
        // Every step of the end runs, whatever failed before it.
        try {
            UNDO_ZAN_undo_to_mark(mark, nullptr);
            UNDO_ZAN_delete_mark(mark, nullptr);
        } catch (Error::Exception& e) {
            e.Acknowledge();
        }
        MO::RunState& st = MO::State();
        failure = st.writeFailure;
        failureText = st.writeFailureText;
        if (st.summary) {
            Spreadsheet::AppendSheet* sheet = st.summary;
            st.summary = nullptr;
            if (const int code = Spreadsheet::CloseAppendSheet(sheet)) {
                failure = code;
                failureText = std::string("Ouput file: ") + TOOLING_SHEET_ask_last_error_text();
                MO::Log(failureText.c_str(), 0);
            }
        }
        const bool opened = st.listOpened;
        MO::ResetState();
        MO::State().algorithm.clear();
        try {
            if (work && CONTEXT_ask_work_part() != work) CONTEXT_set_work_part_quiet(work);
        } catch (Error::Exception& e) {
            e.Acknowledge();
        }
        MO::LogEmpty();
        MO::LogTimed("End of XML Output processing");
        if (opened) BASE_LISTWIN_close_device();
    };

    try {
        // Read the configuration file (it must be there) and its directives.
        char* expanded = ENV_expand_name(GetConfigFile().str().c_str());
        const std::string configPath = expanded ? expanded : "";
        SM_free(expanded);
        struct stat info;
        if (configPath.empty() || stat(configPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            MO::Log("Configuration File not found", 0);
            ERROR_raise(kMfgOutSource, __LINE__, MO::kMfgOutConfigMissing, "No Configuration File");
        }
        std::time_t configCreated = 0, configTime = 0;
        ENV_ask_file_times(configPath.c_str(), &configCreated, &configTime);
        s.dynamic[MO::DynConfigurationModifiedDate] = ENV_format_date_time(configTime);
        s.dynamic[MO::DynConfigurationName] = Ship::TextAsUtf8(configPath);
        MO::ParseConfiguration(configPath);
        MO::LoadDirectives(true);
        // Open the summary sheet, headed by its title line.
        const std::string summary = GetOutputFile().str();
        if (const std::string why = mfgOutSummaryProblem(summary); !why.empty()) {
            MO::Log(FormatC("Ouput file %s: %s", summary.c_str(), why.c_str()).c_str(), 0);
            ERROR_raisef(kMfgOutSource, __LINE__, SHEET_ERR_WRITE, "Ouput file %s: %s", summary.c_str(), why.c_str());
        }
        Spreadsheet::AppendSheet* sheet = nullptr;
        if (int status = Spreadsheet::OpenAppendSheet(summary, 1, &sheet)) {
            const std::string why = TOOLING_SHEET_ask_last_error_text();
            MO::Log(FormatC("Ouput file: %s", why.c_str()).c_str(), 0);
            ERROR_raisef(kMfgOutSource, __LINE__, status, "Ouput file: %s", why.c_str());
        }
        s.summary = sheet;
        MO::SpreadsheetLine(true);
        // The layer whose bodies of the root part are flat solids, read as
        // the plate preparation reads it when it puts them there.
        s.layerFilter = Ship::PlatePrep::FlatSolidLayerSetting();
        // The root's level values, then the parts with plates to cut.
        if (root) MO::FillLevel("root_level", true, {OM_ask_object_tag(root)});
        const std::vector<PART_part*> parts = CuttingParts();
        // Each part fully loaded and made the work part, its values set,
        // processed, and its changes undone.
        for (PART_part* part : parts) {
            if (!PART_is_fully_loaded(part)) {
                PART_load_status_s status{};
                PART_ensure_parts_fully_loaded(1, &part, &status);
                PART_free_load_status(&status);
            }
            if (CONTEXT_ask_work_part() != part) CONTEXT_set_work_part_quiet(part);
            s.isRoot = part == root;
            s.tolerance = s.tolerance > 0 ? s.tolerance : MODL_ask_distance_tolerance();
            s.distanceTolerance = MODL_ask_distance_tolerance();
            const int units = PART_ask_units(part);
            s.dynamic[MO::DynOrvoToleracne] = MO::FormatReal(s.distanceTolerance);
            s.dynamic[MO::DynOrvoUnits] = units == PART_UNITS_METRIC   ? MO::Translate("millimeters")
                                          : units == PART_UNITS_ENGLISH ? MO::Translate("inches")
                                                                        : std::string("unknown");
            const std::string file = PART_ask_filename_of_part(part) ? PART_ask_filename_of_part(part) : "";
            s.partName = file;
            s.dynamic[MO::DynPartName] = Ship::TextAsUtf8(file);
            s.dynamic[MO::DynPartModifiedDate] = ENV_format_date_time(mfgOutModified(PART_ask_stored_file(file.c_str())));
            s.dynamic[MO::DynSimplePartName] = Ship::TextAsUtf8(mfgOutSimpleName(file));
            mfgOutProcessPart(part, summary, configTime);
            UNDO_ZAN_undo_to_mark(mark, nullptr);
        }
        // Tell the user when no part had anything to write.
        if (parts.empty()) MO::Log("No bodies to process were found", 0);
        // The summary is saved now: a summary that cannot be written fails
        // the run instead of ending it as if it were there.
        Spreadsheet::AppendSheet* written = s.summary;
        s.summary = nullptr;
        if (int status = Spreadsheet::CloseAppendSheet(written))
            ERROR_raisef(kMfgOutSource, __LINE__, status, "Ouput file: %s", TOOLING_SHEET_ask_last_error_text());
    } catch (Error::Exception& e) {
        e.SetLocation(kMfgOutSource, __LINE__);
        end();
        throw;
    } catch (...) {
        // Any other failure ends the run the same way: mark undone,
        // summary closed, work part and listing window as they were.
        end();
        throw;
    }
    end();
    if (failure) ERROR_raise(kMfgOutSource, __LINE__, failure, failureText.c_str());
    return 0;
}

}  // namespace ShipJA
}  // namespace Vemo
