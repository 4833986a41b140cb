// The vent-hole diagram of one prepared profile: its developed web as a
// rectangle as long as the base line and as high as the profile, every
// hole's outline at its distance along the base line and height above it,
// a slanted line for every grid plane crossing the profile, the texts that
// go with them, a title, and two tabular notes (holes, grid crossings). It
// is drawn in the profile's part, in the XY plane of the preparer's diagram
// coordinate system, downwards from its origin.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ship/no/ind/mfgcurves/Ship_DiagramDrafting.h"
#include "ship/no/ind/mfgoutput/Ship_VhmHoleShape.h"

namespace Vemo {
namespace Ship {

class LogService;
class VentHoles;
class VhmProfile;

// One grid plane crossing the profile as the diagram shows it.
struct KEELFORM_EXPORT VhmGridEntry {
    double baseDistance = 0.0;  // along the base line to the crossing
    double topDistance = 0.0;   // along the top line to the crossing
    std::string name;
    std::string baseText;
    std::string topText;
    std::string label;  // top text, a blank, the name
};

class KEELFORM_EXPORT VhmDetails {
public:
    VhmDetails(const VentHoles* engine, VhmProfile* profile, LogService* log, tag_t profilePart);
    ~VhmDetails();
    VhmDetails(const VhmDetails&) = delete;
    VhmDetails& operator=(const VhmDetails&) = delete;

    // Draws the diagram and its tables; `height` what was drawn, measured
    // down from the origin. False when a step failed; the work part, work
    // layer, layer states and work coordinate system are as before.
    bool Create(double* height);

    void ComputeHoleEntries();
    void ComputeGridEntries();
    void DeletePreviousDiagrams();
    bool CreateSketch(double* sketchHeight);
    bool CreateTables(double sketchHeight, double* tablesHeight);
    void UpdateReferenceSet();

    const std::vector<VhmHoleEntry>& GetHoleEntries() const { return m_holeEntries; }
    const std::vector<VhmGridEntry>& GetGridEntries() const { return m_gridEntries; }
    const std::vector<std::unique_ptr<VhmHoleShape>>& GetShapes() const { return m_shapes; }
    const std::vector<tag_t>& GetLines() const { return m_lines; }
    const std::vector<tag_t>& GetTexts() const { return m_drafting.Texts(); }
    const std::vector<tag_t>& GetHoleSections() const { return m_holeSections; }
    const std::vector<tag_t>& GetGridSections() const { return m_gridSections; }

private:
    void CreateText(const std::string& text, double u, double v, bool turned, int alignment);
    void CreateLine(double ua, double va, double ub, double vb);
    // A tabular note at (0, -y) of `entries` rows spread over column groups
    // of `groupColumns`; its sections are marked and listed. False when the
    // host made none.
    bool CreateTable(double y, int entries, int groupColumns, const char* mark, std::vector<tag_t>* sections,
                     double* tableHeight);
    void FillHoleTable();
    void FillGridTable();
    std::string Title() const;

    const VentHoles* m_engine;
    VhmProfile* m_profile;
    LogService* m_log;
    tag_t m_part;
    DiagramDrafting m_drafting;
    // The diagram's lines and the hole outlines.
    std::vector<tag_t> m_lines;
    std::vector<VhmHoleEntry> m_holeEntries;
    std::vector<std::unique_ptr<VhmHoleShape>> m_shapes;
    std::vector<VhmGridEntry> m_gridEntries;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<std::vector<tag_t>> m_cells;
    std::vector<tag_t> m_gridSections;
    std::vector<tag_t> m_holeSections;
};

}  // namespace Ship
}  // namespace Vemo
