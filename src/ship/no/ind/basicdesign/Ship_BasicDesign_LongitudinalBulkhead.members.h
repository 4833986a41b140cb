// Hand-written members of Vemo::Ship::BasicDesign::LongitudinalBulkhead: a
// plate system along the ship on a sheet body, a plane, or an extrusion of
// section curves from a plane facing ship X up to a limit plane. An
// extrusion takes its extent from the section and planes: it is not
// trimmed.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

// The mould-face kinds ("Features.ShipDesign.LongitudinalBulkheadBuilder.Types").
enum JA_LONGITUDINAL_BULKHEAD_BUILDER_types : int {
    JA_LONGITUDINAL_BULKHEAD_BUILDER_types_SheetBody = 0,
    JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Planes = 1,
    JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Extrusion = 2
};
#else
public:
    char* ask_journal_class_name() const;
    char* ask_name_prefix() const;
    const char* ask_ui_class_name() const { return "Vemo::ShipUI::BasicDesign::LongitudinalBulkhead"; }
    const char* ask_icon() const { return "orvo_ship_bulkhead"; }
    Vemo::UString GetName() override { return "LongBkhd"; }
    Ship_DirectionOrientation_feature_type_t GetFeatureType() const override {
        return Ship_DirectionOrientation_feature_type_LongitudinalBulkhead;
    }
    bool AskBoundaryRegionUsed() const override { return m_type != JA_LONGITUDINAL_BULKHEAD_BUILDER_types_Extrusion; }
    int CreateBody(const Vemo::FEATURE_RECORD* record, int mode, int* body) override;
    void CreateBodies(std::vector<int>& sheets) override;
    bool GetMoldFaceInfo(Vemo::Math::Point3* point, Vemo::Math::Vector3* normal) const override;

    // 0, or the code of the first extrusion input that cannot make the
    // bulkhead (the angle in degrees).
    static int ValidateExtrusionInputs(tag_t plane, tag_t limit, Vemo::SC_section* section, double angle,
                                       bool allowMultipleLoops, bool editMode);
    static int ValidateExtrusionSection(tag_t plane, Vemo::SC_section* section, double angle,
                                        bool allowMultipleLoops, bool editMode);
    static int ValidateExtrusionPlanes(tag_t plane, tag_t limit, double angle);

private:
    // The curves swept from the plane to the limit plane and offset; 0
    // without curves or when the host's scribing fails.
    int CreateSweepBody(int count, const tag_t* curves, const Vemo::Math::Point3* planePoint,
                        const Vemo::Math::Vector3* planeNormal, const Vemo::Math::Point3* limitPoint,
                        const Vemo::Math::Vector3* limitNormal);
    void CalculateExtrusionBoundingBox(const double corners[8][3], const Vemo::Math::Point3* planePoint,
                                       const Vemo::Math::Vector3* planeNormal, const Vemo::Math::Point3* limitPoint,
                                       const Vemo::Math::Vector3* limitNormal, Vemo::Math::Vector3* direction,
                                       bool* alongNormal, bool* againstLimitNormal, double box[6]) const;
    // The section's curves chained into loops (closed or open).
    static std::vector<std::vector<tag_t>> SectionLoops(Vemo::SC_section* section);
#endif
