// Session settings a standard-part step changes for its own run and gives
// back however it ends: the work part, and the assembly options with the
// search folders.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "vemo/assy_options.h"
#include "vemo/part.h"

namespace Vemo {
namespace Ship {

// Makes the part the work part (a null part leaves it as it is); the one
// before comes back when the scope ends, if it is still loaded.
class StdPartWorkPartScope {
public:
    explicit StdPartWorkPartScope(PART_part* part) : m_previous(CONTEXT_ask_work_part()) {
        if (part) CONTEXT_set_work_part(part);
    }
    ~StdPartWorkPartScope() {
        const std::vector<PART_part*> loaded = PART_ask_loaded_parts();
        if (m_previous && std::find(loaded.begin(), loaded.end(), m_previous) != loaded.end())
            CONTEXT_set_work_part(m_previous);
    }
    StdPartWorkPartScope(const StdPartWorkPartScope&) = delete;
    StdPartWorkPartScope& operator=(const StdPartWorkPartScope&) = delete;

private:
    PART_part* m_previous;
};

// The assembly options and the search folders as they were when the scope
// began, set again when it ends.
class StdPartAssemblyOptionsScope {
public:
    StdPartAssemblyOptionsScope() {
        ASSY_ask_assy_options(&m_options);
        ASSY_ask_search_directories(&m_folders, &m_subFolders);
    }
    ~StdPartAssemblyOptionsScope() {
        ASSY_set_assy_options(&m_options);
        ASSY_set_search_directories(m_folders, m_subFolders);
    }
    StdPartAssemblyOptionsScope(const StdPartAssemblyOptionsScope&) = delete;
    StdPartAssemblyOptionsScope& operator=(const StdPartAssemblyOptionsScope&) = delete;

    const std::vector<std::string>& Folders() const { return m_folders; }
    const std::vector<bool>& SubFolders() const { return m_subFolders; }

private:
    ASSY_assy_options_t m_options;
    std::vector<std::string> m_folders;
    std::vector<bool> m_subFolders;
};

}  // namespace Ship
}  // namespace Vemo
