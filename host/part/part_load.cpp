// Opening assemblies with their component parts, partly loaded parts and
// loading them fully, and the load status that reports how loads went.
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "part_internal.h"
#include "vemo/error.h"
#include "vemo/attr.h"
#include "vemo/part_file.h"

namespace Vemo {
namespace {

// A partly loaded part's record objects: what the part shows before its
// model is needed, and nothing that refers to the model except through the
// references the load of the rest fills.
const std::vector<std::string>& partRecordClasses() {
    static const std::vector<std::string> classes = {"Vemo::PART_part", "Vemo::ASSY_component",
                                                     "Vemo::REFSET_reference_set"};
    return classes;
}

// By part tag: what the load of the rest needs.
std::map<tag_t, OM::Storage::DeferredReferences>& partialLoads() {
    static auto* m = new std::map<tag_t, OM::Storage::DeferredReferences>;  // outlives unloading modules
    return *m;
}

// The file named `leaf` in the folder of `path` (a bare leaf when `path` has
// no folder, so that a part opened by a relative name finds its components
// by relative names too).
std::string fileBeside(const std::string& path, const std::string& leaf) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? leaf : path.substr(0, slash + 1) + leaf;
}

PART_part* openPartly(const std::string& path) {
    OM::Storage::DeferredReferences deferred;
    std::uint32_t partition = PART_FILE_load_partial(path.c_str(), partRecordClasses(), &deferred);
    PART_part* p = AdoptLoadedPart(partition, path.c_str(), false);
    partialLoads()[OM_ask_object_tag(p)] = std::move(deferred);
    return p;
}

// Collects load outcomes and hands them over as a load status.
class StatusList {
public:
    void Add(const std::string& file, int code) { m_entries.emplace_back(file, code); }
    void Fill(PART_load_status_s* status) const {
        if (!status) return;
        *status = PART_load_status_s{};
        status->n_parts = static_cast<int>(m_entries.size());
        if (m_entries.empty()) return;
        status->file_names = static_cast<char**>(std::calloc(m_entries.size(), sizeof(char*)));
        status->statuses = static_cast<int*>(std::calloc(m_entries.size(), sizeof(int)));
        if (!status->file_names || !status->statuses) {
            PART_free_load_status(status);
            ERROR_raise(__FILE__, __LINE__, ERROR_INTERNAL, "No memory for a load status.");
        }
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            status->file_names[i] = strdup(m_entries[i].first.c_str());
            status->statuses[i] = m_entries[i].second;
            if (m_entries[i].second != 0) status->failed = true;
        }
    }

private:
    std::vector<std::pair<std::string, int>> m_entries;
};

// Runs a load; its failure becomes the entry's code instead of leaving the
// caller.
template <typename Fn>
int codeOfLoad(Fn&& load) {
    try {
        load();
        return 0;
    } catch (Error::Exception& e) {
        e.Acknowledge();
        return e.askCode();
    }
}

void openComponents(PART_part* parent, int loading, StatusList& status, int depth) {
    // Assemblies that hold themselves are cut off at a depth no real one reaches.
    if (depth > 64) return;
    std::string parentFile = PART_ask_filename_of_part(parent);
    for (const UString& name : ASSY_ask_component_names(parent)) {
        if (PART_ask_part_of_name(name.utf8_str())) continue;
        std::string file = fileBeside(parentFile, std::string(name.utf8_str()) + ".prt");
        PART_part* child = nullptr;
        int code = codeOfLoad([&] {
            child = loading == PART_COMPONENTS_PARTLY_LOADED ? openPartly(file) : AdoptLoadedPart(PART_FILE_load(file.c_str()), file.c_str(), false);
        });
        status.Add(file, code);
        if (child) openComponents(child, loading, status, depth + 1);
    }
}

}  // namespace

namespace Part {

bool IsPartlyLoaded(const PART_part* part) { return part && partialLoads().count(OM_ask_object_tag(part)); }

void ForgetPartialLoad(const PART_part* part) { partialLoads().erase(OM_ask_object_tag(part)); }

void LoadRest(PART_part* part) {
    auto it = partialLoads().find(OM_ask_object_tag(part));
    if (it == partialLoads().end()) return;
    // What the file held all along is no change of the part; changes made
    // before stay changes.
    const std::uint32_t partition = PART_ask_partition(part);
    const bool changed = OM::OM_ask_partition_changed(partition);
    PART_FILE_load_rest(PART_ask_filename_of_part(part), partition, it->second);
    OM::OM_set_partition_changed(partition, changed);
    partialLoads().erase(it);
    ForgetLayerIndex(part);
}

}  // namespace Part
}  // namespace Vemo

using namespace Vemo;

PART_part* PART_open_assembly(const char* path, int componentLoading, PART_load_status_s* status) {
    if (componentLoading < PART_COMPONENTS_NOT_LOADED || componentLoading > PART_COMPONENTS_FULLY_LOADED)
        ERROR_raisef(__FILE__, __LINE__, ERROR_INVALID_ARGUMENT, "Unknown component loading %d", componentLoading);
    if (status) *status = PART_load_status_s{};
    PART_part* top = PART_open(path);
    StatusList list;
    if (componentLoading != PART_COMPONENTS_NOT_LOADED) openComponents(top, componentLoading, list, 0);
    list.Fill(status);
    return top;
}

void PART_ensure_parts_fully_loaded(int count, PART_part* const* parts, PART_load_status_s* status) {
    if (!status) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "A load needs a status to fill.");
    *status = PART_load_status_s{};
    StatusList list;
    for (int i = 0; parts && i < count; ++i) {
        PART_part* part = parts[i];
        std::string file;
        int code = codeOfLoad([&] {
            PART_part* p = RequirePart(part);
            file = PART_ask_filename_of_part(p);
            Part::LoadRest(p);
        });
        list.Add(file, code);
    }
    list.Fill(status);
}

PART_part* PART_open_quiet(const char* path, PART_load_status_s* status) {
    if (!status) ERROR_raise(__FILE__, __LINE__, ERROR_NULL_PTR, "An open needs a status to fill.");
    *status = PART_load_status_s{};
    StatusList list;
    PART_part* part = nullptr;
    int code = codeOfLoad([&] {
        if (!path || !*path) ERROR_raise(__FILE__, __LINE__, PART_ERR_NO_FILE_NAME, nullptr);
        Part::CheckFileName(path);
        part = PART_ask_part_of_filename(path);
        if (!part) part = AdoptLoadedPart(PART_FILE_load(path), path, false);
    });
    list.Add(path ? path : "", code);
    list.Fill(status);
    return part;
}

std::vector<Attr::UserAttribute> PART_ask_part_attrs_in_file(const char* path) {
    std::vector<Attr::UserAttribute> out;
    if (PART_FILE_read_part_attributes(path, &out)) return out;
    // A file saved before the part attributes were kept beside the objects:
    // they are read from the part itself, loaded for the purpose and closed
    // again (a part of that file that is loaded already is read as it stands).
    if (PART_part* loaded = PART_ask_part_of_filename(path)) return Attr::GetUserAttributes(OM_ask_object_tag(loaded));
    Part::CheckFileName(path);
    PART_part* part = AdoptLoadedPart(PART_FILE_load(path), path, false);
    try {
        out = Attr::GetUserAttributes(OM_ask_object_tag(part));
    } catch (...) {
        PART_close(part);
        throw;
    }
    PART_close(part);
    return out;
}

void PART_free_load_status(PART_load_status_s* status) {
    if (!status) return;
    for (int i = 0; status->file_names && i < status->n_parts; ++i) std::free(status->file_names[i]);
    std::free(status->file_names);
    std::free(status->statuses);
    *status = PART_load_status_s{};
}
