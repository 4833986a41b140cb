// Hand-written members of Vemo::Ship::ThicknessDirection: the side to which a
// plate's thickness is laid, and the side on a reference plane. A plain
// record of two choices; the plate systems own it.
#ifdef KEELFORM_SCHEMA_PROLOGUE
// The thickness directions ("Features.ShipDesign.ThicknessDirectionBuilder.ThicknessDirectionType").
enum JA_THICKNESS_DIRECTION_BUILDER_ThicknessDirectionType : int {
    JA_THICKNESS_DIRECTION_BUILDER_ThicknessDirectionType_FwdPortInUp = 0,
    JA_THICKNESS_DIRECTION_BUILDER_ThicknessDirectionType_AftStbdOutDn = 1,
    JA_THICKNESS_DIRECTION_BUILDER_ThicknessDirectionType_Ctr = 2,
    JA_THICKNESS_DIRECTION_BUILDER_ThicknessDirectionType_PortToInCtr = 3,
    JA_THICKNESS_DIRECTION_BUILDER_ThicknessDirectionType_StbdFrOutCtr = 4
};
#else
public:
#endif
