// Hand-written members of Vemo::Ship::PlateStock: the stock of a plate, its
// thickness validation and its clones.
#ifdef KEELFORM_SCHEMA_PROLOGUE
// Where the permitted thicknesses come from
// ("Features.ShipDesign.PlateStockBuilder.ThicknessSourceOptions").
enum JA_PLATE_STOCK_BUILDER_ThicknessSourceOptions : int {
    JA_PLATE_STOCK_BUILDER_ThicknessSourceOptions_File = 0,
    JA_PLATE_STOCK_BUILDER_ThicknessSourceOptions_List = 1
};
// The sides the plate thickens to
// ("Features.ShipDesign.PlateStockBuilder.ThickenOptions").
enum JA_PLATE_STOCK_BUILDER_ThickenOptions : int {
    JA_PLATE_STOCK_BUILDER_ThickenOptions_SingleSided = 0,
    JA_PLATE_STOCK_BUILDER_ThickenOptions_TwoSided = 1,
    JA_PLATE_STOCK_BUILDER_ThickenOptions_Symmetric = 2
};
#else
public:
    // 0; 3685204 for a thickness below the minimum; 3685212 for a two-sided
    // stock thinner than its opposite thickness.
    int ValidateThickness(double minimum) const;
    // A copy of the stock for the owner (an object of the owner's part), with
    // expressions of its own in that part; null for a null source or owner.
    static PlateStock* Clone(PlateStock* source, const void* owner);
    // Makes *target carry this stock's definition: a clone in the work part
    // when it is null, else its expressions take over this stock's formulas.
    virtual void CloneToWorkOcc(PlateStock** target);
    // Logs the stock's expressions for deletion at the next update.
    virtual void CleanExpressions();
    // The choices and names of `from`, copied onto `to` (expressions apart).
    static void CopyChoices(const PlateStock* from, PlateStock* to);
#endif
