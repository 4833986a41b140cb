// Customer defaults every installation has before a defaults file overrides
// them. Services add their keys here as they come to need them.
#include "builtin_defaults.h"

namespace Vemo {
namespace Env {

std::map<std::string, std::string>& BuiltinDefaults() {
    static std::map<std::string, std::string> d = {
        // Inverse bending lines: the "MK_TYPE" values of the profile faces
        // as stiffeners mark them, the reference set of the diagram ("" for
        // none), the engine's limits, the display of the diagram's parts
        // (heights in mm for metric parts, in inches for English ones), the
        // "SA_FORM" of bent profiles (the configuration's curved form) and
        // whether a commit deletes diagrams older tools left.
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_BaseLine", "BASELINE"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Marking", "MOLDINGLINE"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_MoldingLine", "MOLDINGLINE"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Reference_Set_Name", ""},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Maximum_Plane_Deviation_MU", "1"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Maximum_Plane_Deviation_EU", "0.04"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Maximum_Twist_Angle", "5"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Header_Text_Layer", "210"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Header_Text_Color", "1"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Header_Text_Height_MU", "10"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Header_Text_Height_EU", "0.4"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Header_Text_Width", "1"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Sketch_Line_Layer", "211"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Sketch_Line_Color", "1"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Sketch_Line_Font", "1"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Sketch_Line_Width", "1"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Spline_Curve_Layer", "212"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Spline_Curve_Color", "186"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Spline_Curve_Font", "1"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Spline_Curve_Width", "1"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Grid_Line_Layer", "213"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Grid_Line_Color", "1"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Grid_Line_Font", "2"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Grid_Line_Width", "0"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Grid_Text_Layer", "214"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Grid_Text_Color", "1"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Grid_Text_Height_MU", "5"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Grid_Text_Height_EU", "0.2"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Grid_Text_Width", "0"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Grid_Text_Precision", "1"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Grid_Text_Keep_Trailing_Zeroes", "false"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Table_Text_Layer", "215"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Table_Text_Color", "1"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Table_Text_Height_MU", "5"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Table_Text_Height_EU", "0.2"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Table_Text_Width", "0"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Table_Text_Precision", "1"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Table_Text_Keep_Trailing_Zeroes", "false"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Curved_Form", "CURVED"},
        {"PMAN_Ship_Manufacturing_Inverse_Bending_Line_Delete_Previous_Diagrams", "false"},
        // Knuckled profiles: where and how their diagrams are drawn (heights
        // in mm for metric parts, in inches for English ones), the "SA_FORM"
        // of brake-pressed profiles and the "MK_TYPE" of their faces.
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Block_Offset_EU", "4.0"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Block_Offset_MU", "100.0"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Number_Of_Table_Rows", "10"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Reference_Plane", "0"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Delete_Previous_Diagrams", "true"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Formed_Form", "STRAIGHTBRAKE"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_BaseLine", "BASELINE"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_MoldingLine", "MOLDINGLINE"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Measurement_Side", "0"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Reference_Set_Name", "KNUCKLEDPROFILE"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Sketch_Line_Color", "65"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Sketch_Line_Font", "1"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Sketch_Line_Layer", "100"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Sketch_Line_Width", "0"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Sketch_Text_Color", "152"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Sketch_Text_Height_EU", "0.8"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Sketch_Text_Height_MU", "20.0"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Sketch_Text_Width", "2"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Sketch_Text_Layer", "100"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Sketch_Text_Precision", "1"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Sketch_Text_Keep_Trailing_Zeroes", "true"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Table_Line_Color", "61"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Table_Line_Font", "4"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Table_Line_Width", "2"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Table_Text_Color", "161"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Table_Text_Height_EU", "0.6"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Table_Text_Height_MU", "15.0"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Table_Text_Width", "1"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Table_Text_Layer", "100"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Table_Text_Precision", "3"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Table_Text_Keep_Trailing_Zeroes", "true"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Table_Text_Angle_Away", "AS"},
        {"PMAN_Ship_Manufacturing_Knuckled_Profiles_Table_Text_Angle_Towards", "DS"},
        // Vent-hole marking: where and how the vent-hole diagrams are drawn
        // (heights in mm for metric parts, in inches for English ones), the
        // "SA_FORM" of the profiles it looks at, the "MK_TYPE" of their faces
        // and the type names of the hole shapes.
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Block_Offset_EU", "4.0"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Block_Offset_MU", "100.0"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Number_Of_Table_Rows", "5"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Reference_Plane", "0"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Delete_Previous_Diagrams", "true"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Curved_Form", "NONPLANAR"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Planar_Form", "PLANAR"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_BaseLine", "baseLine"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_MoldingLine", "moldingLine"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Measurement_Side", "0"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Reference_Set_Name", "VentilationHoles"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Type_Name_Circle", "Kreis"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Type_Name_Ellipse", "Ellipse"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Type_Name_ManHole", "Mannloch"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Type_Name_Rectangle", "Rechteck"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Sketch_Line_Layer", "2"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Sketch_Line_Color", "2"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Sketch_Line_Font", "1"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Sketch_Line_Width", "0"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Sketch_Text_Layer", "155"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Sketch_Text_Color", "5"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Sketch_Text_Height_EU", "0.8"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Sketch_Text_Height_MU", "20.0"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Sketch_Text_Width", "2"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Sketch_Text_Precision", "3"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Sketch_Text_Keep_Trailing_Zeroes", "true"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Table_Line_Color", "3"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Table_Line_Font", "4"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Table_Line_Width", "2"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Table_Text_Layer", "255"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Table_Text_Color", "13"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Table_Text_Height_EU", "0.6"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Table_Text_Height_MU", "15.0"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Table_Text_Width", "1"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Table_Text_Precision", "3"},
        {"PMAN_Ship_Manufacturing_Vent_Hole_Marking_Table_Text_Keep_Trailing_Zeroes", "true"},
        // Units of new parts: "MM" or "INCH".
        {"PMAN_Part_Units", "MM"},
        // The reference set of the part's model geometry, to which features
        // add the curves they make.
        {"Assemblies_ModelReferenceSet", "MODEL"},
        // Operations between the closings of temporary undo marks of long
        // runs (a converter keeps its changes in batches of this many).
        {"UNDO_Permanent_Mark_Frequency", "10"},
        // Cutting side of plates and profiles for manufacturing: the "MK_SIDE"
        // values of the two faces, their colours when colouring is on, and
        // the tolerances shared by the adjacent-plate checks (weld gap in mm
        // for metric parts, in inches for English ones; tangent threshold in
        // degrees).
        // Shell expansion: the reference set its curves go to ("" for
        // "SHELL_EXPANSION") and the colour, font, width and layer of each
        // kind of its curves.
        // Rolling lines: the layer, colour, font and width of new curves, the
        // manufacturing type they are marked with and the sub-type names of
        // pressure and manual lines.
        {"PMAN_Ship_Rolling_Line_Layer", "60"},
        {"PMAN_Ship_Rolling_Line_Color", "36"},
        {"PMAN_Ship_Rolling_Line_Font", "2"},
        {"PMAN_Ship_Rolling_Line_Width", "1"},
        {"PMAN_Ship_Manufacturing_Rolling_Line_Name", "ROLLING_LINE"},
        {"PMAN_Ship_Rolling_Line_Pressure_SubType_Name", "PRESSURE"},
        {"PMAN_Ship_Rolling_Line_Manual_SubType_Name", "MANUAL"},
        {"PMAN_ShipPlanning_ShellExpansion_RefSet", ""},
        {"PMAN_ShipPlanning_ShellExpansion_TransverseFramesColor", "108"},
        {"PMAN_ShipPlanning_ShellExpansion_TransverseFramesFont", "1"},
        {"PMAN_ShipPlanning_ShellExpansion_TransverseFramesWidth", "0"},
        {"PMAN_ShipPlanning_ShellExpansion_TransverseFramesLayer", "200"},
        {"PMAN_ShipPlanning_ShellExpansion_MappedCurveColor", "186"},
        {"PMAN_ShipPlanning_ShellExpansion_MappedCurveFont", "1"},
        {"PMAN_ShipPlanning_ShellExpansion_MappedCurveWidth", "1"},
        {"PMAN_ShipPlanning_ShellExpansion_MappedCurveLayer", "200"},
        {"PMAN_ShipPlanning_ShellExpansion_OutlineColor", "211"},
        {"PMAN_ShipPlanning_ShellExpansion_OutlineFont", "1"},
        {"PMAN_ShipPlanning_ShellExpansion_OutlineWidth", "2"},
        {"PMAN_ShipPlanning_ShellExpansion_OutlineLayer", "200"},
        {"PMAN_ShipPlanning_ShellExpansion_MappedEdgeColor", "42"},
        {"PMAN_ShipPlanning_ShellExpansion_MappedEdgeFont", "2"},
        {"PMAN_ShipPlanning_ShellExpansion_MappedEdgeWidth", "0"},
        {"PMAN_ShipPlanning_ShellExpansion_MappedEdgeLayer", "200"},
        {"PMAN_Ship_Manufacturing_Cutting_Face_Name", "CUTTING_SIDE"},
        {"PMAN_Ship_Manufacturing_Opposing_Cutting_Face_Name", "OPPOSING_CUTTING_SIDE"},
        {"PMAN_Ship_Manufacturing_Cutting_Apply_Face_Color", "false"},
        {"PMAN_Ship_Manufacturing_Cutting_Face_Color", "186"},
        {"PMAN_Ship_Manufacturing_Opposing_Cutting_Face_Color", "36"},
        {"PMAN_Ship_Manufacturing_Cutting_Weld_Gap_Tolerance_MU", "2.0"},
        {"PMAN_Ship_Manufacturing_Cutting_Weld_Gap_Tolerance_EU", "0.08"},
        {"PMAN_Ship_Manufacturing_Cutting_Tangent_Face_Threshold", "5.0"},
        // Marking lines: the "MK_TYPE" values of marks and of their symbols,
        // the "MK_SUBTYPE" values of attachment and match marks, the template
        // of the "MK_SOURCE" text (<TITLE> is the marked body's part
        // attribute of that title), which attachment marks are drawn (bit 1
        // manufacturing, bit 2 design) and the reference sets of marked
        // plates ("" for none).
        {"PMAN_Ship_Manufacturing_Marking_Line_Name", "MARKING_LINE"},
        {"PMAN_Ship_Manufacturing_Marking_Line_Symbols_Name", "MARKING_LINE_SYMBOL"},
        {"PMAN_Ship_Manufacturing_Attachment_Marking_Line_Name", "ATTACHMENT"},
        {"PMAN_Ship_Manufacturing_Match_Marking_Line_Name", "MATCH"},
        {"PMAN_Ship_Manufacturing_Marking_Line_Attribute", "<SHIP_NO>-<PART_NAME>"},
        {"PMAN_Ship_Manufacturing_Attachment_Marking_Line_Type", "1"},
        {"PMAN_Ship_Manufacturing_Marking_Line_Reference_Set_Name", "MARKING_LINES"},
        {"PMAN_Ship_Manufacturing_Marking_Line_Marked_Reference_Set_Name", ""},
        // The lines that mark where excess material is cut off.
        {"PMAN_Ship_Manufacturing_Excess_Material_Line_Color", "186"},
        {"PMAN_Ship_Manufacturing_Excess_Material_Line_Font", "2"},
        {"PMAN_Ship_Manufacturing_Excess_Material_Line_Width", "2"},
        // Marking lines, continued: colour, width and font of attachment
        // marks, match marks and symbols; match marks' allowance from a
        // stiffener's end, reach beyond its web on the plate and length up
        // its web (mm for metric parts, inches for English ones); whether
        // canted attachments get angle templates; the side indicators (type
        // 1 arc, 2 sloped strokes, 4 hook, other notch; position as a
        // fraction of the mark; gap length, depth, slope in degrees and
        // cantilever) and the angle templates (legs, text height, base-leg
        // angle in degrees).
        {"PMAN_Ship_Manufacturing_Attachment_Marking_Line_Color", "6"},
        {"PMAN_Ship_Manufacturing_Attachment_Marking_Line_Width", "1"},
        {"PMAN_Ship_Manufacturing_Attachment_Marking_Line_Font", "1"},
        {"PMAN_Ship_Manufacturing_Match_Marking_Line_Color", "36"},
        {"PMAN_Ship_Manufacturing_Match_Marking_Line_Width", "1"},
        {"PMAN_Ship_Manufacturing_Match_Marking_Line_Font", "1"},
        {"PMAN_Ship_Manufacturing_Marking_Line_Symbols_Color", "78"},
        {"PMAN_Ship_Manufacturing_Marking_Line_Symbols_Width", "1"},
        {"PMAN_Ship_Manufacturing_Marking_Line_Symbols_Font", "1"},
        {"PMAN_Ship_Manufacturing_Match_Marking_Line_Allowance_Distance_MU", "50.0"},
        {"PMAN_Ship_Manufacturing_Match_Marking_Line_Allowance_Distance_EU", "2.0"},
        {"PMAN_Ship_Manufacturing_Match_Marking_Line_Cutting_Side_Face_Length_MU", "30.0"},
        {"PMAN_Ship_Manufacturing_Match_Marking_Line_Cutting_Side_Face_Length_EU", "1.2"},
        {"PMAN_Ship_Manufacturing_Match_Marking_Line_Profile_Length_MU", "50.0"},
        {"PMAN_Ship_Manufacturing_Match_Marking_Line_Profile_Length_EU", "2.0"},
        {"PMAN_Ship_Manufacturing_Marking_Line_Angle_Template_Manufacturing_Build", "true"},
        {"PMAN_Ship_Manufacturing_Marking_Line_Angle_Template_Design_Build", "false"},
        {"PMAN_Ship_Manufacturing_Mfg_Marking_Line_Indicator_Design_Type", "3"},
        {"PMAN_Ship_Manufacturing_Design_Marking_Line_Indicator_Design_Type", "3"},
        {"PMAN_Ship_Manufacturing_Marking_Line_Indicator_Design_Position", "0.5"},
        {"PMAN_Ship_Manufacturing_Marking_Line_Indicator_Design_Length_MU", "40.0"},
        {"PMAN_Ship_Manufacturing_Marking_Line_Indicator_Design_Length_EU", "1.6"},
        {"PMAN_Ship_Manufacturing_Marking_Line_Indicator_Design_Depth_MU", "10.0"},
        {"PMAN_Ship_Manufacturing_Marking_Line_Indicator_Design_Depth_EU", "0.4"},
        {"PMAN_Ship_Manufacturing_Marking_Line_Indicator_Design_Slope_Angle", "60.0"},
        {"PMAN_Ship_Manufacturing_Marking_Line_Indicator_Design_Cantilever_Length_MU", "10.0"},
        {"PMAN_Ship_Manufacturing_Marking_Line_Indicator_Design_Cantilever_Length_EU", "0.4"},
        {"PMAN_Ship_Manufacturing_Marking_Line_Angle_Template_Base_Leg_Length_MU", "100.0"},
        {"PMAN_Ship_Manufacturing_Marking_Line_Angle_Template_Base_Leg_Length_EU", "4.0"},
        {"PMAN_Ship_Manufacturing_Marking_Line_Angle_Template_Branch_Leg_Length_MU", "80.0"},
        {"PMAN_Ship_Manufacturing_Marking_Line_Angle_Template_Branch_Leg_Length_EU", "3.2"},
        {"PMAN_Ship_Manufacturing_Marking_Line_Angle_Template_Height_MU", "10.0"},
        {"PMAN_Ship_Manufacturing_Marking_Line_Angle_Template_Height_EU", "0.4"},
        {"PMAN_Ship_Manufacturing_Marking_Line_Angle_Template_Base_Leg_Angle", "0.0"},
        // The ship's reference grid: layer category, layer and colour of
        // each family of grid planes, the name prefixes of the concept
        // features and the grid id a converted grid part takes.
        {"PMAN_Ship_Main_Dimensions_Layer_Category", "SHIP_GRID"},
        {"PMAN_Ship_Main_Dimensions_Layer", "200"},
        {"PMAN_Ship_Main_Dimensions_Color", "186"},
        {"PMAN_Ship_Boundary_Limits_Color", "211"},
        {"PMAN_Ship_Help_Plane_Color", "103"},
        {"PMAN_Ship_Transverse_Layer_Category", "SHIP_GRID"},
        {"PMAN_Ship_Transverse_Layer", "201"},
        {"PMAN_Ship_Transverse_Color", "36"},
        {"PMAN_Ship_Longitudinal_Y_Layer_Category", "SHIP_GRID"},
        {"PMAN_Ship_Longitudinal_Y_Layer", "202"},
        {"PMAN_Ship_Longitudinal_Y_Color", "78"},
        {"PMAN_Ship_Longitudinal_Z_Layer_Category", "SHIP_GRID"},
        {"PMAN_Ship_Longitudinal_Z_Layer", "203"},
        {"PMAN_Ship_Longitudinal_Z_Color", "6"},
        {"PMAN_Ship_Intertransverse_Layer_Category", "SHIP_GRID"},
        {"PMAN_Ship_Intertransverse_Layer", "204"},
        {"PMAN_Ship_Intertransverse_Color", "42"},
        {"PMAN_Ship_Bulkhead_Layer_Category", "SHIP_GRID"},
        {"PMAN_Ship_Bulkhead_Layer", "205"},
        {"PMAN_Ship_Bulkhead_Color", "181"},
        {"PMAN_Ship_Decks_Layer_Category", "SHIP_GRID"},
        {"PMAN_Ship_Decks_Layer", "206"},
        {"PMAN_Ship_Decks_Color", "151"},
        // Section bodies of ship sections: layer 0 leaves them on theirs.
        {"PMAN_Ship_Section_Volume_Layer", "210"},
        {"PMAN_Ship_Section_Volume_Color", "130"},
        // Layers of the intersection curves and sheets of a section part,
        // one per family of grid planes, apart from the grid's own layers.
        {"PMAN_Ship_Main_Intersection_Sheet_Bulkhead_Layer", "215"},
        {"PMAN_Ship_Intersection_Sheet_Transverse_Layer", "211"},
        {"PMAN_Ship_Intersection_Sheet_Intertransverse_Layer", "214"},
        {"PMAN_Ship_Intersection_Sheet_Decks_Layer", "216"},
        {"PMAN_Ship_Intersection_Sheet_Longitudinal_Y_Layer", "212"},
        {"PMAN_Ship_Intersection_Sheet_Longitudinal_Z_Layer", "213"},
        // The name a new bulkhead row starts with, by kind.
        {"PMAN_Ship_Concept_Transverse_Bulkheads_Automatic_Name", "TBH"},
        {"PMAN_Ship_Concept_Longitudinal_Bulkheads_Automatic_Name", "LBH"},
        {"PMAN_Ship_Feature_Identifier_Main_Dimensions", "MD"},
        {"PMAN_Ship_Feature_Identifier_Transverse_Frame", "TF"},
        {"PMAN_Ship_Feature_Identifier_Longitudinal_YFrame", "LFY"},
        {"PMAN_Ship_Feature_Identifier_Longitudinal_ZFrame", "LFZ"},
        {"PMAN_Ship_Feature_Identifier_InterTransverse_Frame", "ITF"},
        {"PMAN_Ship_Feature_Identifier_Insert_TFrame", "INS_TF"},
        {"PMAN_Ship_Feature_Identifier_Insert_ZFrame", "INS_LFZ"},
        {"PMAN_Ship_Feature_Identifier_Insert_YFrame", "INS_LFY"},
        {"PMAN_Ship_Feature_Identifier_Bulkhead_Frame", "BH"},
        {"PMAN_Ship_Feature_Identifier_Longitudinal_Bulkhead_Frame", "LBH"},
        {"PMAN_Ship_Feature_Identifier_Deck_Frame", "DECK"},
        // The type identifier plate bodies carry ("VUZ_TYPE").
        {"PMAN_Ship_Feature_Identifier_Sheet", "PLATE"},
        // The type identifier end-cut faces carry ("VUZ_TYPE"), also the
        // name prefix of end-cut features.
        {"PMAN_Ship_Feature_Identifier_End_Cut", "ENDCUT"},
        // Brackets: the name prefix of bracket features, the layer bracket
        // bodies are moved to (0: they stay where they are made) and their
        // colour.
        {"PMAN_Ship_Feature_Identifier_Bracket", "BRACKET"},
        {"PMAN_Ship_Bracket_Layer", "0"},
        {"PMAN_Ship_Bracket_Color", "42"},
        // Steel supports: the name prefix of support features, the layer
        // their bodies are moved to (0: they stay where they are made) and
        // their colour.
        {"PMAN_Ship_Feature_Identifier_Support", "SUPPORT"},
        {"PMAN_Ship_Feature_Identifier_Ventilation_Hole", "VENTHOLE"},
        {"PMAN_Ship_Support_Layer", "0"},
        {"PMAN_Ship_Support_Color", "42"},
        // Manufacturing mode: the layer the manufacturing body of a design
        // element switched to manufacturing goes to.
        {"PMAN_Ship_ShipbuildingTools_ManufacturingMode_MfgLayer", "70"},
        // Older profiles: the layer their bodies are moved to (0: they stay
        // where they are made) and their colour, for profiles, plate-section
        // profiles (sheets), belts and profiles named by a library string.
        {"PMAN_Ship_Profile_Layer", "61"},
        {"PMAN_Ship_Profile_Color", "108"},
        {"PMAN_Ship_Sheet_Layer", "62"},
        {"PMAN_Ship_Sheet_Color", "87"},
        {"PMAN_Ship_Belt_Layer", "63"},
        {"PMAN_Ship_Belt_Color", "129"},
        {"PMAN_Ship_Profile_Cutout_Layer", "64"},
        {"PMAN_Ship_Profile_Cutout_Color", "186"},
        // The names offered for the "VUZ_NAME" attribute of plates, profiles
        // and brackets, a list separated by ";".
        {"PMAN_Steel_Features_Profile_Plate_Name", "PLATE;PROFILE;BRACKET"},
        // The type identifier cutout faces carry ("VUZ_TYPE"), also the name
        // prefix of cutout features, and the labels of a cutout's placement
        // values in "VUZ_PARAMETER".
        {"PMAN_Ship_Feature_Identifier_Cutout", "CUTOUT"},
        {"PMAN_Steel_Features_cutout_linear_offset1_attr_label", "LINEAR_OFFSET1"},
        {"PMAN_Steel_Features_cutout_linear_offset2_attr_label", "LINEAR_OFFSET2"},
        {"PMAN_Steel_Features_cutout_angular_dimension_attr_label", "ANGULAR_DIMENSION"},
        // The ship whose library rows the sketch builders take; none by default.
        {"PMAN_Ship_Number", ""},
        // What an end face without a library cut says of itself ("VUZ_PARAMETER",
        // "VUZ_SIZE"), and the labels of an end cut's values in "VUZ_PARAMETER".
        {"PMAN_Steel_Features_perpendicular_end_cut_attr_value", "PERPENDICULAR"},
        // Whether a flat bar's thickness comes from the plate list (then the
        // profile offers no width expression of its own).
        {"PMAN_Steel_Features_Profile_Plate_Thick_From_List", "false"},
        {"PMAN_Steel_Features_perpendicular_end_cut_attr_size", "SQUARE"},
        {"PMAN_Steel_Features_end_cut_taper_angle_attr_label", "TAPER_ANGLE"},
        {"PMAN_Steel_Features_end_cut_taper_offset_attr_label", "TAPER_OFFSET"},
        {"PMAN_Steel_Features_end_cut_tilt_angle_attr_label", "TILT_ANGLE"},
        {"PMAN_Steel_Features_end_cut_shear_angle_attr_label", "SHEAR_ANGLE"},
        {"PMAN_Steel_Features_end_cut_offset_attr_label", "OFFSET"},
        {"PMAN_Ship_Concept_Export_Frame_Grid_ID", "GRID"},
        // The attribute template file of ship objects; none by default.
        {"PMAN_Ship_Attribute_Template_File", ""},
        // Flattening of plates for their flat blank sizes: mild steel in MPa
        // (metric) and psi (English units), angles in degrees; a thickness of
        // 0 means "measure the plate".
        {"ORVOSM_PlykonYieldStress_MU", "235"},
        {"ORVOSM_PlykonYieldStress_EU", "34084"},
        {"ORVOSM_PlykonElasticModulus_MU", "210000"},
        {"ORVOSM_PlykonElasticModulus_EU", "30458000"},
        {"ORVOSM_PlykonTangentModulus_MU", "2100"},
        {"ORVOSM_PlykonTangentModulus_EU", "304580"},
        {"ORVOSM_PlykonMinimumModulus_MU", "1"},
        {"ORVOSM_PlykonMinimumModulus_EU", "145"},
        {"ORVOSM_PlykonAngTol_MU", "0.5"},
        {"ORVOSM_PlykonAngTol_EU", "0.5"},
        {"ORVOSM_PlykonThickness_MU", "0"},
        {"ORVOSM_PlykonThickness_EU", "0"},
        {"ORVOSM_PlykonPoissonRatio", "0.3"},
        {"ORVOSM_PlykonRValue", "1"},
        {"ORVOSM_PlykonNeutralFactor", "0.5"},
        // Default thickness direction of plate systems per feature type
        // (option 0 "FwdPortInUp" ... 4), and on the reference plane for the
        // bulkheads, the only types that have options there.
        {"PMAN_Ship_Deck_ThicknessDirection", "0"},
        {"PMAN_Ship_TrnsBkhd_ThicknessDirection", "0"},
        {"PMAN_Ship_LongBkhd_ThicknessDirection", "0"},
        {"PMAN_Ship_Hull_ThicknessDirection", "0"},
        {"PMAN_Ship_Generic_ThicknessDirection", "0"},
        {"PMAN_Ship_TrnsBkhd_ThicknessDirectionRef", "0"},
        {"PMAN_Ship_LongBkhd_ThicknessDirectionRef", "0"},
        // Default stiffener-direction choice (0 .. 3) of plate systems per
        // feature type and direction slot.
        {"PMAN_Ship_Deck_StiffenerPrimary", "0"},
        {"PMAN_Ship_Deck_StiffenerPrimaryRef", "0"},
        {"PMAN_Ship_Deck_StiffenerSecondary1", "0"},
        {"PMAN_Ship_Deck_StiffenerSecondary1Ref", "0"},
        {"PMAN_Ship_Deck_StiffenerSecondary2", "0"},
        {"PMAN_Ship_Deck_StiffenerSecondary2Ref", "0"},
        {"PMAN_Ship_TrnsBkhd_StiffenerPrimary", "0"},
        {"PMAN_Ship_TrnsBkhd_StiffenerPrimaryRef", "0"},
        {"PMAN_Ship_TrnsBkhd_StiffenerSecondary1", "0"},
        {"PMAN_Ship_TrnsBkhd_StiffenerSecondary1Ref", "0"},
        {"PMAN_Ship_TrnsBkhd_StiffenerSecondary2", "0"},
        {"PMAN_Ship_TrnsBkhd_StiffenerSecondary2Ref", "0"},
        {"PMAN_Ship_LongBkhd_StiffenerPrimary", "0"},
        {"PMAN_Ship_LongBkhd_StiffenerPrimaryRef", "0"},
        {"PMAN_Ship_LongBkhd_StiffenerSecondary1", "0"},
        {"PMAN_Ship_LongBkhd_StiffenerSecondary1Ref", "0"},
        {"PMAN_Ship_LongBkhd_StiffenerSecondary2", "0"},
        {"PMAN_Ship_LongBkhd_StiffenerSecondary2Ref", "0"},
        {"PMAN_Ship_Hull_StiffenerPrimary", "0"},
        {"PMAN_Ship_Hull_StiffenerPrimaryRef", "0"},
        {"PMAN_Ship_Hull_StiffenerSecondary1", "0"},
        {"PMAN_Ship_Hull_StiffenerSecondary1Ref", "0"},
        {"PMAN_Ship_Hull_StiffenerSecondary2", "0"},
        {"PMAN_Ship_Hull_StiffenerSecondary2Ref", "0"},
        {"PMAN_Ship_Generic_StiffenerPrimary", "0"},
        {"PMAN_Ship_Generic_StiffenerPrimaryRef", "0"},
        {"PMAN_Ship_Generic_StiffenerSecondary1", "0"},
        {"PMAN_Ship_Generic_StiffenerSecondary1Ref", "0"},
        {"PMAN_Ship_Generic_StiffenerSecondary2", "0"},
        {"PMAN_Ship_Generic_StiffenerSecondary2Ref", "0"},
        // Library part files of the template library per kind and units
        // (_MU metric, _EU inch): an installation names its own; none by
        // default, so nothing is loaded.
        {"PMAN_Steel_Features_Libraries_part_profile_MU_WIN", ""},
        {"PMAN_Steel_Features_Libraries_part_profile_EU_WIN", ""},
        {"PMAN_Steel_Features_Libraries_part_belt_MU_WIN", ""},
        {"PMAN_Steel_Features_Libraries_part_belt_EU_WIN", ""},
        {"PMAN_Steel_Features_Libraries_part_cutout_MU_WIN", ""},
        {"PMAN_Steel_Features_Libraries_part_cutout_EU_WIN", ""},
        {"PMAN_Steel_Features_Libraries_part_end_cut_MU_WIN", ""},
        {"PMAN_Steel_Features_Libraries_part_end_cut_EU_WIN", ""},
        {"PMAN_Steel_Features_Libraries_part_support_MU_WIN", ""},
        {"PMAN_Steel_Features_Libraries_part_support_EU_WIN", ""},
        {"PMAN_Steel_Features_Libraries_part_support_endcap_MU_WIN", ""},
        {"PMAN_Steel_Features_Libraries_part_support_endcap_EU_WIN", ""},
        {"PMAN_Steel_Features_Libraries_part_weld_cut_MU_WIN", ""},
        {"PMAN_Steel_Features_Libraries_part_weld_cut_EU_WIN", ""},
        {"PMAN_Steel_Features_Libraries_part_bracket_MU_WIN", ""},
        {"PMAN_Steel_Features_Libraries_part_bracket_EU_WIN", ""},
        // Standard parts: where the knowledge-rule file and the XML
        // configuration come from (retrieveFrom 1: the product-data
        // management reference _JV while it is active; 0: the file _WIN, with
        // environment references expanded).
        {"PMAN_Ship_StandardPartFramework_KnowledgeRules_retrieveFrom", "0"},
        {"PMAN_Ship_StandardPartFramework_KnowledgeRules_WIN", ""},
        {"PMAN_Ship_StandardPartFramework_KnowledgeRules_JV", ""},
        {"PMAN_Ship_StandardPartFramework_Configuration_retrieveFrom", "0"},
        {"PMAN_Ship_StandardPartFramework_Configuration_WIN", ""},
        {"PMAN_Ship_StandardPartFramework_Configuration_JV", ""},
        {"PMAN_Ship_StandardPartFramework_Registration_retrieveFrom", "0"},
        {"PMAN_Ship_StandardPartFramework_Registration_WIN", ""},
        {"PMAN_Ship_StandardPartFramework_Registration_JV", ""},
    };
    return d;
}

}  // namespace Env
}  // namespace Vemo
