// Hand-written members of Vemo::ShipJA::ShipCoordinatesBuilder: the named
// datum planes of the root part by axis, the plane nearest to a point, and a
// point feature at a position given in ship coordinates. It makes no ship
// feature.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include "vemo/math.h"
#include "vemo/selection.h"
// The enumerations of the dialog's choices. Based on int: callers and
// journals may pass a value no member has, which is kept as it came.
enum JA_SHIP_COORDINATES_BUILDER_XDirectionType : int {
    JA_SHIP_COORDINATES_BUILDER_XDirectionType_Forward = 0,
    JA_SHIP_COORDINATES_BUILDER_XDirectionType_Aft = 1
};
enum JA_SHIP_COORDINATES_BUILDER_YDirectionType : int {
    JA_SHIP_COORDINATES_BUILDER_YDirectionType_Port = 0,
    JA_SHIP_COORDINATES_BUILDER_YDirectionType_Starboard = 1
};
enum JA_SHIP_COORDINATES_BUILDER_ZDirectionType : int {
    JA_SHIP_COORDINATES_BUILDER_ZDirectionType_Above = 0,
    JA_SHIP_COORDINATES_BUILDER_ZDirectionType_Below = 1
};
enum JA_SHIP_COORDINATES_BUILDER_Selection : int {
    JA_SHIP_COORDINATES_BUILDER_Selection_Point = 0,
    JA_SHIP_COORDINATES_BUILDER_Selection_Component = 1
};
#else
public:
    Vemo::SELECT_OBJECT* GetRoutingComponent() const { return m_routingComponent; }
    // The position SetPosition stored, in part units.
    Vemo::Math::Point3 GetPosition() const { return {m_pointCoordinate[0], m_pointCoordinate[1], m_pointCoordinate[2]}; }
    char* ask_journal_class_name() const override;
    int validate_nothrow() override { return 0; }
    // Makes nothing: the point comes from CreatePointByCoordinates.
    tag_t commit() override { return NULL_TAG; }

    // Axes are numbered 1 X, 2 Y, 3 Z.
    virtual int CycleRoutingPorts() { return 0; }
    // A point feature at the position (SetPosition) in the work part: 0, or
    // the code of the failure (reported to the host's error log; the
    // point-feature builder goes either way).
    virtual int CreatePointByCoordinates();
    // One text per plane of the axis in ascending order: the plane's name,
    // or its coordinate ("%f") when it has none. The array and the texts are
    // host memory the caller frees; another axis gives 0.
    virtual int GetFrameList(int axis, const char*** names);
    // The plane of the axis nearest to the point (the lower one of two as
    // near), the distance to it, and below = 1 when the point's coordinate
    // is not greater than the plane's.
    virtual void GetShipCoordinatesInfo(int axis, Vemo::Math::Point3* point, int* index, double* distance, int* below,
                                        Vemo::UString& name, unsigned int* tag);
    virtual void GetFrameInfo(int axis, int index, double* coordinate, unsigned int* tag, Vemo::UString& name);
    // The axis of a datum plane (0 X, 1 Y, 2 Z, 3 none of them, -1 no datum
    // plane) and its coordinate along it.
    virtual int GetDatumPlaneDirection(tag_t plane, double& coordinate);
    // Whether the plane is one of the axis' planes, and where.
    virtual bool ValidateDatum(int axis, tag_t plane, int* index);
    // Whether the root part has a named grid plane on each of the three axes.
    static bool IsThereADatum();

private:
    // Fills the planes and coordinates of the three axes; raises 3685105
    // when an axis has none.
    virtual void ValidatePart();
#endif
