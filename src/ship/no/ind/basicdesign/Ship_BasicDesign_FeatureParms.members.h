// Hand-written members of Vemo::Ship::BasicDesign::FeatureParms: the common
// ground of plate systems, profile systems, seams and sub-systems.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#include <vector>

#include "vemo/math.h"
#include "vemo/temp_latent_body.h"
#else
public:
    // The entities that carry the feature's display: the bodies its record
    // references, then its model children. Empty without a record.
    virtual void GetOutputEntities(std::vector<tag_t>& entities) const;
    // Write the colour, line font or width to every output entity; the layer
    // moves them (a layer of 0 or less changes nothing). Nothing happens
    // without a record.
    virtual void SetColor(int color);
    virtual void SetFont(int font);
    virtual void SetLayer(int layer);
    virtual void SetWidth(int width);
    // The pieces into which seam points divide the system's curve; at this
    // level the four lists are emptied and nothing is added.
    virtual void GetSeamParameters(const std::vector<tag_t>& seamPoints, std::vector<double>& startParameters,
                                   std::vector<Vemo::Math::Point3>& startPoints, std::vector<double>& endParameters,
                                   std::vector<Vemo::Math::Point3>& endPoints) const;
    virtual bool IsOffsetSeam(tag_t seam) const;
    // A sub-systems feature takes the seam curves it does not have yet, and
    // answers the model entities of all its pieces (faces of sub-plates,
    // curves of sub-profiles). Only a sub-systems feature has them: at this
    // level both raise the abstract-operation code.
    virtual void UpdateSeams(const std::vector<tag_t>& curves);
    virtual void GetSubSystemsEntities(std::vector<tag_t>& entities) const;
    // Appends new kernel solids of the system (from the input definition or
    // from the current output); nothing at this level.
    virtual void CreateSolidBodies(std::vector<int>& bodies, bool fromInput);

    bool ask_distance_tolerance_if_exists(double* tolerance) const override;
    bool update_distance_tolerance(double tolerance) override;

    // Makes the bodies the feature's solids: the holder keeps copies; each
    // body is then shown in place of the feature's preview when the feature
    // is shown, or deleted (the last body stays shown).
    void SetSolidBodies(const std::vector<int>& bodies);
    void GetSolidBodies(std::vector<int>& bodies) const;
    bool AreThereSolidBodies() const;
    // The record that owns these parameters, null before they are attached.
    Vemo::FEATURE_RECORD* AskRecord() const;
    // Adds to the set an object the feature references and what it depends
    // on, for the derived classes' parent queries: a smart object its parents
    // (by the query's mode), a model entity itself and the record that owns
    // it, a body reference itself and the record of its body, a collector or
    // section itself and its members' parents. Nothing without record, tag or
    // set, or for a tag of no object.
    void GetParentsOfTag(const Vemo::FEATURE_RECORD* record, tag_t object, int mode, Vemo::OM::Set* set) const;
#endif
