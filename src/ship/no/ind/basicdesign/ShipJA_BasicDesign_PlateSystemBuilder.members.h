// Hand-written members of Vemo::ShipJA::BasicDesign::PlateSystemBuilder: what
// every plate-system kind is created and edited with (boundaries, projection,
// region points, thickness direction, offset, stock, weld data, tightness and
// stiffener directions), its conversion to and from the feature, its checks,
// its clones for design elements, and its previews.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <functional>
#include <vector>

#include "ship/no/ind/ShipJA_BasicDesign_FeatureParmsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_PlateStockBuilder_SchemaRegistrant.h"
#include "ship/no/ind/ShipJA_ThicknessDirectionBuilder_SchemaRegistrant.h"
#include "ship/no/ind/Ship_BasicDesign_PlateSystem_SchemaRegistrant.h"
#include "vemo/error.h"
#include "vemo/known_errors.h"
#include "vemo/math.h"
#include "vemo/projection.h"
#include "vemo/selection.h"
#else
public:
    // Own operations, in slot order.
    // The word of the builder's feature type in customer defaults.
    virtual const char* GetCustomerDefaultString() const { return "Deck"; }
    // The offset, trimmed mould sheets of the current inputs, as host memory
    // (none asked for: they are deleted). 0 or an error code; a failure
    // leaves the part as it was.
    virtual int PreviewBody(int* count, int** bodies);
    virtual int ValidateBoundaryObjects() const;
    virtual bool AskEmptyBoundaryAllowed() const { return false; }
    virtual bool AskBoundaryRegionUsed() const { return true; }
    // Clears the region picks and deletes the region body.
    virtual void UpdateTargetBodies(bool force);
    // On editing: the feature's region points shown as picks on a fresh
    // region body.
    virtual void InitRegionSelectDataFromParms(Vemo::FEATURE_RECORD* record);
    // The picked points become the plate system's region points.
    virtual void AddRegionPointToParms(Vemo::Ship::BasicDesign::PlateSystem* parms);
    // The plate system's region points become picks on the region body.
    virtual void AddRegionPointFromParms(Vemo::Ship::BasicDesign::PlateSystem* parms);
    // After the boundary section changed: a direction without a section
    // projects both ways; a section without a direction takes the
    // projection's default for its section.
    virtual void ProcessDirOnSectionUpdate();
    // Whether some boundary is usable: a boundary object other than an empty
    // face collector, section curves or the boundary plane.
    virtual bool IsSingleValidTrimmingBoundry() const;
    // The mould point and normal of the current mould-face input and whether
    // it differs from the edited feature's.
    virtual bool GetMoldFaceInfo(Vemo::Math::Point3* point, Vemo::Math::Vector3* normal, bool* replaced) const;

    char* ask_journal_class_name() const override;
    int GetFeatureParmsClass(int index) const override;
    int GetNumberOfDesignElements() const override { return 1; }
    Vemo::UString GetDesignElementName() const override { return "PlateSystem"; }
    tag_t GetAssemblyPart() const override { return NULL_TAG; }
    bool ShouldCloneBuilder() const override { return true; }
    tag_t GetDesignElement(int) const override { return NULL_TAG; }
    int GetWeldType() const override { return 58; }
    void PreApply() override;
    void PostCreate(Vemo::FEATURE_RECORD* record) override;
    void PostProcess() override;

    // The hidden region body on which regions are picked, made when there is
    // none; 0 or an error code (3686312 for the kernel's 820900).
    int CreateRegionBody(tag_t* body);
    void DeletePreviewZanBody();
    void ClearBoundaryObjects();
    void ClearBuilderRegionPoints() { SetRegionsPointCount(0); }
    // Region picks: the builder's points made picks on the body, the picks
    // on a body taken away, the picks written back as the builder's points.
    void AddRegionPointsFromBuilder(tag_t body);
    void RemoveRegionPointFromTargetBody(tag_t body);
    void SyncRegionPointsFromParms(Vemo::Ship::BasicDesign::PlateSystem* parms);
    void SyncRegionPointsToBuilder(tag_t body);
    // The picked points as host memory (null for none).
    void GetRegionPointsFromSelectRegionList(int* count, Vemo::Math::Point3** points) const;
    // The automation method "SetRegionPoints": the points replace the
    // builder's region points.
    void SetRegionPoints(int count, const Vemo::Math::Point3* points);
    // The boundary list's face collector, 0 without one.
    tag_t AskBoundaryFaceCollector() const;
    // The kernel bodies as an array of host memory; without an output they
    // are deleted.
    static void ConvertQGBodyToArray(const std::vector<int>& bodies, int* count, int** array);
    void UpdateObjectToPreviewMoldFaceArray(Vemo::Ship::BasicDesign::PlateSystem* parms, tag_t face) const;
    void UpdateObjectsToPreviewMoldFaceArray(Vemo::Ship::BasicDesign::PlateSystem* parms,
                                             const std::vector<tag_t>& faces) const;
    static bool ValidateStiffenerDirection(int value) { return value >= 0 && value <= 3; }
    // The offset expression and the hidden region body (0 for none), for
    // automation and callers outside the builder.
    Vemo::EXP_expression* AskOffset() const { return m_offset; }
    tag_t AskRegionBody() const { return m_previewZanBody; }
    // The parameters of a plate-system class, checked: none raises 670156
    // with `nullText`, another class with `wrongClassText`.
    template <typename Kind>
    static Kind* CheckedParms(Vemo::Ship::FeatureParms* parms, const char* nullText, const char* wrongClassText,
                              const char* source, int line) {
        if (!parms) ERROR_raise(source, line, MODL_ERR_BAD_INPUT, nullText);
        auto* kind = dynamic_cast<Kind*>(parms);
        if (!kind) ERROR_raise(source, line, MODL_ERR_BAD_INPUT, wrongClassText);
        return kind;
    }
    // The tag of an object; 0 for none.
    static tag_t TagOfObject(const Vemo::OM::Object* object);
    Vemo::OM::DoubleVla* GetRegionsPointRef() const { return m_regionsPoint; }

protected:
    // The builder's mode when it edits a feature (1), else 0.
    bool IsEditing() const { return get_mode() == MODE_EDIT; }
    // A temporary plate system of the builder's class filled for a preview
    // (element -1); the caller hands it to DeleteTemporaryParms.
    Vemo::Ship::BasicDesign::PlateSystem* CreateTemporaryParms();
    static void DeleteTemporaryParms(Vemo::Ship::BasicDesign::PlateSystem* parms);
    // Runs a preview step under its undo mark: a failure is undone to the
    // mark and answered as a code, the kernel's 820900 as 3686312.
    int RunUnderMark(const char* mark, const std::function<void()>& step);
    // Raises a module code with its table text.
    [[noreturn]] static void RaiseCode(int line, int code);
    // The boundary section becomes the projection direction's reference
    // object (when there are both).
    void ReferSectionToProjection();

    // The mould-face pattern the kind builders share.
    // The planes of a selection: the picked ones in selection order, then the
    // plane of each plane-list item that holds one.
    std::vector<tag_t> SelectedPlanes(const Vemo::SELECT_OBJECT_list* planes, const Vemo::UICOMPJA_list* list) const;
    // An edited feature's plane back into the selection: a datum plane or a
    // plain plane is picked directly, a smart plane becomes a plane-list
    // item; anything else is left out.
    void PutPlaneIntoSelection(tag_t plane, Vemo::SELECT_OBJECT_list* planes, Vemo::UICOMPJA_list* list);
    // The mould point and normal of a selected sheet (its box centre and its
    // normal there) or plane, and whether it differs from what the edited
    // feature stores; false without an input.
    bool SheetMoldFaceInfo(tag_t sheet, tag_t storedSheet, Vemo::Math::Point3* point, Vemo::Math::Vector3* normal,
                           bool* replaced) const;
    bool PlaneMoldFaceInfo(tag_t plane, tag_t storedPlane, Vemo::Math::Point3* point, Vemo::Math::Vector3* normal,
                           bool* replaced) const;
    // The kinds whose mould face is a sheet (type 0) or planes (type 1), in
    // one place: into the feature (the first plane; in a preview all planes
    // go to the preview array), back from it, into a clone of element
    // `index` (that plane alone), and the mould point and normal. Each
    // answers false for another type.
    template <typename Kind>
    bool SheetOrPlanesToParms(int index, int type, tag_t sheet, const std::vector<tag_t>& planes, Kind* parms) const {
        const bool preview = index == -1;
        if (type == 0) {
            parms->SetMoldFaceSheet(preview ? sheet : StoringSelectedObject(parms->AskOwningRecord(), sheet));
        } else if (type == 1) {
            const tag_t first = planes.empty() ? NULL_TAG : planes.front();
            parms->SetMoldFacePlane(preview ? first : PrototypeOf(first));
            if (preview) UpdateObjectsToPreviewMoldFaceArray(parms, planes);
        }
        return type == 0 || type == 1;
    }
    template <typename Kind>
    bool SheetOrPlanesFromParms(const Kind* parms, Vemo::SELECT_OBJECT* sheet, Vemo::SELECT_OBJECT_list* planes,
                                Vemo::UICOMPJA_list* list) {
        const int type = parms->GetType();
        if (type == 0 && parms->GetMoldFaceSheet()) sheet->SetValue(ModelEntityOf(parms->GetMoldFaceSheet()));
        if (type == 1) PutPlaneIntoSelection(parms->GetMoldFacePlane(), planes, list);
        return type == 0 || type == 1;
    }
    static bool SheetOrPlanesToClone(int index, int type, tag_t sourceSheet, const std::vector<tag_t>& sourcePlanes,
                                     Vemo::SELECT_OBJECT* sheet, Vemo::SELECT_OBJECT_list* planes);
    template <typename Kind>
    bool SheetOrPlanesMoldFaceInfo(int type, tag_t sheet, const std::vector<tag_t>& planes, Vemo::Math::Point3* point,
                                   Vemo::Math::Vector3* normal, bool* replaced) const {
        *point = {0, 0, 0};
        *normal = {0, 0, 1};
        *replaced = false;
        const auto* edited = dynamic_cast<const Kind*>(EditedParms());
        if (edited && edited->GetType() != type) *replaced = true;
        if (type == 0)
            return SheetMoldFaceInfo(sheet, edited ? edited->GetMoldFaceSheet() : NULL_TAG, point, normal, replaced);
        if (type == 1)
            return PlaneMoldFaceInfo(planes.empty() ? NULL_TAG : planes.front(),
                                     edited ? edited->GetMoldFacePlane() : NULL_TAG, point, normal, replaced);
        return false;
    }
    // What a feature stores for a selected body (its body reference, made
    // for the record) and the model entity a stored tag stands for.
    static tag_t StoringSelectedObject(Vemo::FEATURE_RECORD* record, tag_t object);
    static tag_t ModelEntityOf(tag_t stored);
    // The object a clone in the work part uses for one of the source's: its
    // prototype when that lies in the work part, else a copy linked into it.
    static tag_t ObjectForWorkPart(tag_t object);
    // An occurrence's prototype; any other object itself.
    static tag_t PrototypeOf(tag_t object);
    // The parameters of the edited feature; null when creating.
    Vemo::Ship::FeatureParms* EditedParms() const;

private:
    // Appends the collector to the boundary list, with the two options the
    // module sets on every face collector it makes.
    void AddEmptyFaceCollector();
    // Takes the regions picked on the body (all for NULL_TAG) out of the
    // region list; their point objects are woken and deleted.
    void DropRegions(tag_t body);
    // Picks on the body at the points, made as a journal makes them.
    void AddRegionsAt(tag_t body, const std::vector<Vemo::Math::Point3>& points);
    std::vector<Vemo::Math::Point3> PickedPoints() const;
    // The weld characteristics builder (a host object) by its tag.
    tag_t WeldTag() const;
    // A clone for one design element shares the thickness-direction and weld
    // builders, and possibly the boundary objects, with its source.
    bool m_sharesSourceObjects = false;
#endif
