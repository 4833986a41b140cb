// The main dimensions builder of the earlier build: the ship's box, the
// perpendiculars, the base line and the waterline with the ship's origin and
// axes, written as the rule instance "MainDimension", whose main planes it
// then names and stamps.
#include <string>

#include "ship/no/ind/Ship_MainDimensionsBuilder_SchemaRegistrant.h"
#include "ship/no/ind/rules/shipzr_concept_data.h"
#include "ship_legacy_rules.h"
#include "vemo/commit_services.h"
#include "vemo/error_convert.h"
#include "vemo/om_host.h"
#include "vemo/rule.h"
#include "vemo/selection.h"
#include "vemo/sm.h"
#include "vemo/update.h"

namespace Vemo {
namespace Ship {

namespace {
const char kMainDimensionsSource[] = "src/ship/no/ind/Ship_MainDimensionsBuilder";
}  // namespace

void MainDimensionsBuilder::InitCreate(CM_part* part, FEATURE_RECORD* record) {
    init_feat_builder(part, record);
    OM::SetReferencedObject(this, m_shipBodyAttId, SELECT_OBJECTFactory::Create(ask_owning_part()));
    if (record) ConvertFrecToBuilderData(record);
}

char* MainDimensionsBuilder::ask_journal_class_name() const {
    return SM_string_copy("Features.MainDimensionsBuilder");
}

int MainDimensionsBuilder::validate_nothrow() { return 0; }

int MainDimensionsBuilder::commit_feature(FEATURE_RECORD**) {
    Legacy::RequireWorkPart(kMainDimensionsSource, __LINE__);
    Legacy::CommitMark mark("Ship_MainDimensionsBuilder::commit_feature");
    int status = 0;
    try {
        // A new instance takes the work coordinate system; an edit keeps the
        // ship's coordinate system it stored (the work coordinate system
        // only stands in for what cannot be read).
        double origin[3], matrix[9];
        WCS_ask_origin(origin);
        WCS_ask_matrix(matrix);
        double xAxis[3] = {matrix[0], matrix[1], matrix[2]};
        double yAxis[3] = {matrix[3], matrix[4], matrix[5]};
        if (get_frec()) {
            Legacy::ReadCoordinates("root:MainDimension:ShipOrigin:", true, origin);
            Legacy::ReadCoordinates("root:MainDimension:X_Direction:", false, xAxis);
            Legacy::ReadCoordinates("root:MainDimension:Y_Direction:", false, yAxis);
        }
        Legacy::RuleParameters parameters;
        Legacy::AddCommonParameters(parameters, 1, "PMAN_Ship_Main_Dimensions_Layer",
                                    "PMAN_Ship_Main_Dimensions_Layer_Category");
        parameters.Add("shipXmin", Legacy::LengthLiteral(m_xMin));
        parameters.Add("shipXmax", Legacy::LengthLiteral(m_xMax));
        parameters.Add("shipYmax", Legacy::LengthLiteral(m_yMax));
        parameters.Add("shipZmin", Legacy::LengthLiteral(m_zMin));
        parameters.Add("shipZmax", Legacy::LengthLiteral(m_zMax));
        parameters.Add("cwl", Legacy::LengthLiteral(m_cwl));
        parameters.Add("base", Legacy::LengthLiteral(m_base));
        parameters.Add("app", Legacy::LengthLiteral(m_app));
        parameters.Add("fpp", Legacy::LengthLiteral(m_fpp));
        parameters.Add("ShipOrigin", Legacy::PointLiteral(origin));
        parameters.Add("X_Direction", Legacy::VectorLiteral(xAxis));
        parameters.Add("Y_Direction", Legacy::VectorLiteral(yAxis));
        status = Legacy::CreateInstance("MainDimension", "orvo_ship_maindimension_01", parameters);
        if (status) {
            // The caller learns the failure from the result; the part stays
            // as it was and nothing is stamped.
            KBL_clear_error();
            mark.Fail();
            return status;
        }
        UPDATE_do_update();
        SHIPZR_add_md_attributes("MainDimension");
        SHIPZR_add_layer_category("MainDimension");
    } catch (...) {
        Error::Exception e = Legacy::StampedCurrent(kMainDimensionsSource, __LINE__);
        mark.Fail();
        throw e;
    }
    return status;
}

void MainDimensionsBuilder::ConvertFrecToBuilderData(FEATURE_RECORD*) {
    struct Field {
        const char* rule;
        void (MainDimensionsBuilder::*set)(double);
    };
    static const Field kFields[] = {
        {"root:MainDimension:shipXmin:", &MainDimensionsBuilder::SetXMin},
        {"root:MainDimension:shipXmax:", &MainDimensionsBuilder::SetXMax},
        {"root:MainDimension:shipYmax:", &MainDimensionsBuilder::SetYMax},
        {"root:MainDimension:shipZmin:", &MainDimensionsBuilder::SetZMin},
        {"root:MainDimension:shipZmax:", &MainDimensionsBuilder::SetZMax},
        {"root:MainDimension:cwl:", &MainDimensionsBuilder::SetCwl},
        {"root:MainDimension:app:", &MainDimensionsBuilder::SetApp},
        {"root:MainDimension:fpp:", &MainDimensionsBuilder::SetFpp},
        {"root:MainDimension:base:", &MainDimensionsBuilder::SetBase},
    };
    for (const Field& f : kFields) {
        double value = 0.0;
        Legacy::ReadNumber(f.rule, &value);
        (this->*f.set)(value);
    }
}

}  // namespace Ship
}  // namespace Vemo
