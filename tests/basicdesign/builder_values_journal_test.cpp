// Stock and dimension values a builder cannot make a model of, given by a
// journal run as a user runs it, through `keelform run`, on a copy of the
// seam journal's part (the grid with its plate and stiffeners, the whole
// tween deck, a seam and the deck's sub-plates). Each builder refuses the
// value at its commit with a code that names it, before any geometry: the
// run fails at once on the commit's line, the part file is left as it was
// and the run leaves no lock beside it.
#include <gtest/gtest.h>
#include <dirent.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../app/app_support.h"
#include "../platefx/example_folder.h"

// The file's own namespace: the folder's sources are compiled together.
namespace builder_values {

const char kThicknessNotAboveTolerance[] = "error 3685204: The plate thickness entered must be greater than zero.";
const char kThicknessBeyondModel[] = "error 3686680: The plate thickness must be a number within the size of the model.";
const char kHeightBeyondModel[] = "error 3686682: The plate height must be a number within the size of the model.";
const char kXMaxBeyondModel[] = "error 3686684: Ship X maximum must be a number within the size of the model.";

// Formulas the expressions evaluate to values no number literal gives.
const char kInfinity[] = "1e308*10";
const char kNotANumber[] = "1e308*10-1e308*10";

// Journals up to the line that gives the value: `$value` is the expression
// the row sets, the commit follows.
const char kPlate[] = R"($deck = DatumCollection(@work).FindObject(name="TWEEN_DECK")
$fr2 = DatumCollection(@work).FindObject(name="FR2")
$fr4 = DatumCollection(@work).FindObject(name="FR4")
$port = DatumCollection(@work).FindObject(name="LY_2_A")
$stbd = DatumCollection(@work).FindObject(name="LY_-2_A")
$b = Features.ShipCollection(@work).CreatePlateBuilder(plate=null)
$mould = $b.MoldFace
$mould.AddObjects(objects=[$deck])
$bounds = $b.FacePlaneBoundary
$aft = $bounds.CreateItem()
$aftc = $aft.Collector
$aftc.AddObjects(objects=[$fr2])
$bounds.Append(object=$aft)
$fwd = $bounds.CreateItem()
$fwdc = $fwd.Collector
$fwdc.AddObjects(objects=[$fr4])
$bounds.Append(object=$fwd)
$side = $bounds.CreateItem()
$sidec = $side.Collector
$sidec.AddObjects(objects=[$port])
$bounds.Append(object=$side)
$other = $bounds.CreateItem()
$otherc = $other.Collector
$otherc.AddObjects(objects=[$stbd])
$bounds.Append(object=$other)
$stock = $b.PlateStock
$value = $stock.Thickness
)";

// A plate-system builder made by the creator call, on the grid plane named,
// bounded by another.
std::string PlateSystem(const std::string& creator, const std::string& plane, const std::string& bound) {
    return "$plane = DatumCollection(@work).FindObject(name=\"" + plane + "\")\n"
           "$bound = DatumCollection(@work).FindObject(name=\"" + bound + "\")\n"
           "$b = Features.ShipCollection(@work)." + creator + "\n"
           "$b.Type = Planes\n"
           "$planes = $b.MoldFacePlanes\n"
           "$planes.Add(object=$plane)\n"
           "$bounds = $b.BoundarySheets\n"
           "$bounds.Add(object=$bound)\n"
           "$stock = $b.Stock\n"
           "$value = $stock.Thickness\n";
}

const char kHull[] = R"($b = Features.ShipCollection(@work).CreateHullBuilder(hull=null)
$stock = $b.Stock
$value = $stock.Thickness
)";

const char kSubPlate[] = R"($split = Features.FeatureCollection(@work).FindObject(name="SubSystems")
$b = Features.ShipCollection(@work).CreateSubSystemsBuilder(seam=$split)
$pieces = $b.SubPlateDefinitionList
$piece = $pieces.FindItem(index=0)
$stock = $piece.PlateStockData
$value = $stock.Thickness
)";

const char kEditStock[] = R"($deck = Features.FeatureCollection(@work).FindObject(name="Deck")
$b = Features.ShipCollection(@work).CreateEditStockBuilder()
$structures = $b.ShipStructure
$structures.Add(object=@body($deck))
$stock = $b.PlateStock
$stock.MaterialName = "S235"
$value = $stock.Thickness
)";

const char kStiffenerSystemStart[] = R"($deck = Features.FeatureCollection(@work).FindObject(name="Deck")
$ly = DatumCollection(@work).FindObject(name="LY_0_A")
$fr0 = DatumCollection(@work).FindObject(name="FR0")
$fr10 = DatumCollection(@work).FindObject(name="FR10")
$b = Features.ShipCollection(@work).CreateStiffenerSystemBuilder(stiffenersystem=null)
$structures = $b.ShipStructure
$structures.Add(object=@body($deck))
$b.Type = Planes
$cuts = $b.Planes
$cuts.Add(object=$ly)
$b.Boundary1Plane = $fr0
$b.Boundary2Plane = $fr10
)";

const char kStiffenerStart[] = R"($plate = Features.FeatureCollection(@work).FindObject(name="Plate")
$ly = DatumCollection(@work).FindObject(name="LY_1_A")
$b = Features.ShipCollection(@work).CreateStiffenerBuilder(stiffener=null)
$place = $b.PlacementGeometry
$place.Add(object=@face($plate, 200000))
$paths = $b.PathGeometry
$paths.Add(object=$ly)
)";

// The flat bar of a stiffener builder `$b`: `$height` and `$thickness` are
// the expressions a row sets.
const char kFlatBar[] = R"($bar = $b.StockData
$bar.SectionType = Plate
$height = $bar.PlateHeight
$barplate = $bar.PlateStockData
$barplate.MaterialName = "S235"
$thickness = $barplate.Thickness
)";

const char kMainDimensions[] = R"($md = Features.FeatureCollection(@work).FindObject(name="MainDimensions")
$b = Features.ShipCollection(@work).CreateMainDimensionsBuilder(mainDimensions=$md)
$value = $b.XMax
)";

struct Row {
    const char* builder;
    std::string start;  // sets `$value`, or the expressions the row names itself
    std::string value;  // the formula given to `$value` (empty: the start gives every value)
    const char* message;
};

std::vector<Row> Rows() {
    const std::string stiffenerSystem = std::string(kStiffenerSystemStart) + kFlatBar;
    const std::string stiffener = std::string(kStiffenerStart) + kFlatBar;
    const std::string deck = PlateSystem("CreateDeckBuilder(deck=null)", "TWEEN_DECK", "X_MIN");
    return {
        {"plate", kPlate, "0", kThicknessNotAboveTolerance},
        {"plate", kPlate, "1e200", kThicknessBeyondModel},
        {"plate", kPlate, kInfinity, kThicknessBeyondModel},
        {"deck", deck, "-10", kThicknessNotAboveTolerance},
        {"deck", deck, "1e200", kThicknessBeyondModel},
        {"hull", kHull, "0", kThicknessNotAboveTolerance},
        {"transverse bulkhead",
         PlateSystem("CreateTransverseBulkheadBuilder(transverseBulkhead=null)", "FR6", "Y_MIN"), "-10",
         kThicknessNotAboveTolerance},
        {"longitudinal bulkhead",
         PlateSystem("CreateLongitudinalBulkheadBuilder(longitudinalBulkhead=null)", "LY_1_A", "X_MIN"), "1e200",
         kThicknessBeyondModel},
        {"generic plate system",
         PlateSystem("CreateGenericPlateSystemBuilder(genericPlateSystem=null)", "MAIN_DECK", "X_MIN"), kNotANumber,
         kThicknessBeyondModel},
        {"sub-plate", kSubPlate, "-10", kThicknessNotAboveTolerance},
        {"sub-plate", kSubPlate, "1e200", kThicknessBeyondModel},
        {"edit stock", kEditStock, "0", kThicknessNotAboveTolerance},
        {"edit stock", kEditStock, "-10", kThicknessNotAboveTolerance},
        {"edit stock", kEditStock, "1e200", kThicknessBeyondModel},
        {"stiffener system thickness",
         stiffenerSystem + "$height.RightHandSide = \"150\"\n$thickness.RightHandSide = \"-12\"\n", "",
         kThicknessNotAboveTolerance},
        {"stiffener system height",
         stiffenerSystem + "$height.RightHandSide = \"1e200\"\n$thickness.RightHandSide = \"12\"\n", "",
         kHeightBeyondModel},
        {"stiffener thickness", stiffener + "$height.RightHandSide = \"150\"\n$thickness.RightHandSide = \"1e200\"\n",
         "", kThicknessBeyondModel},
        {"main dimensions", kMainDimensions, "1e308", kXMaxBeyondModel},
        {"main dimensions", kMainDimensions, kNotANumber, kXMaxBeyondModel},
    };
}

int LinesOf(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

// The lock files in a folder.
std::vector<std::string> Locks(const std::string& folder) {
    std::vector<std::string> locks;
    DIR* d = opendir(folder.c_str());
    if (!d) return locks;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".lock") == 0) locks.push_back(name);
    }
    closedir(d);
    return locks;
}

class BuilderValuesJournal : public PlateFx::ExampleFolder {
public:
    void SetUp() override { Enter("whole_deck.defaults", "builder_values_journal"); }
};

TEST_F(BuilderValuesJournal, ValuesNoModelCanHoldAreRefusedAtTheCommitByName) {
    ASSERT_NO_FATAL_FAILURE(CopyGridPart("seams.prt"));
    const AppTest::Outcome base = AppTest::keelform({"run", "examples/seams.jou", "--part", "build/examples/seams.prt"},
                                                    {{"KEELFORM_DEFAULTS", "examples/whole_deck.defaults"}});
    ASSERT_EQ(base.rc, 0) << base.out << base.err;
    const std::string saved = AppTest::slurp("build/examples/seams.prt");
    ASSERT_FALSE(saved.empty());

    for (const Row& row : Rows()) {
        SCOPED_TRACE(std::string(row.builder) + " " + row.value);
        std::string journal = row.start;
        if (!row.value.empty()) journal += "$value.RightHandSide = \"" + row.value + "\"\n";
        journal += "$b.Commit()\n";
        const int commitLine = LinesOf(journal);
        journal += "$b.Destroy()\n";
        {
            std::FILE* f = std::fopen("build/examples/values.jou", "w");
            ASSERT_NE(f, nullptr);
            std::fputs(journal.c_str(), f);
            std::fclose(f);
        }
        ASSERT_EQ(std::system("cp build/examples/seams.prt build/examples/values.prt"), 0);

        const AppTest::Outcome run =
            AppTest::keelform({"run", "build/examples/values.jou", "--part", "build/examples/values.prt"},
                              {{"KEELFORM_DEFAULTS", "examples/whole_deck.defaults"}});
        EXPECT_EQ(run.rc, 1) << run.out << run.err;
        const std::string where = "values.jou:" + std::to_string(commitLine) + ": " + row.message;
        EXPECT_NE(run.err.find(where), std::string::npos) << "expected: " << where << "\n" << run.err;
        EXPECT_TRUE(AppTest::slurp("build/examples/values.prt") == saved) << "the part file changed";
        EXPECT_EQ(Locks("build/examples"), std::vector<std::string>{});
    }
}

// A journal that runs to its end without committing or destroying its
// edit-stock builder: the run is done and saved, and the builder ends with
// it, taking along what its stock and spreadsheet sub-builders read from the
// registration.
TEST_F(BuilderValuesJournal, ABuilderTheJournalLeavesOpenEndsWithTheRun) {
    ASSERT_NO_FATAL_FAILURE(CopyGridPart("seams.prt"));
    const AppTest::Outcome base = AppTest::keelform({"run", "examples/seams.jou", "--part", "build/examples/seams.prt"},
                                                    {{"KEELFORM_DEFAULTS", "examples/whole_deck.defaults"}});
    ASSERT_EQ(base.rc, 0) << base.out << base.err;
    const std::string journal = std::string(kEditStock) + "$value.RightHandSide = \"12\"\n";
    {
        std::FILE* f = std::fopen("build/examples/open.jou", "w");
        ASSERT_NE(f, nullptr);
        std::fputs(journal.c_str(), f);
        std::fclose(f);
    }
    const AppTest::Outcome run = AppTest::keelform({"run", "build/examples/open.jou", "--part", "build/examples/seams.prt"},
                                                   {{"KEELFORM_DEFAULTS", "examples/whole_deck.defaults"}});
    EXPECT_EQ(run.rc, 0) << run.out << run.err;
    EXPECT_EQ(Locks("build/examples"), std::vector<std::string>{});
}

}  // namespace builder_values
