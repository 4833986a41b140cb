// Slave features: records that another record (their master) owns, such as
// the datum planes of a grid feature. A slave is a record of the master's
// part that is not itself in the history; the master creates, moves and
// deletes it from its own body creation, and deleting the master deletes
// its slaves with it (FREC_delete_features). The link is stored with both
// records and undone with them.
#pragma once
#include <vector>

#include "vemo/types.h"

namespace Vemo {
class FEATURE_RECORD;
}

// Display flags of a slave: shown on its own in the part navigator, and
// selectable apart from its master. A new slave has both.
enum { FREC_SLAVE_FLAG_SHOWN = 1, FREC_SLAVE_FLAG_SELECTABLE = 2 };
// A slave that can be edited on its own (a new slave cannot), and the marks by
// which the part navigator lists a slave among its master's datums or among
// its features. The marks stay with the record when it is released and taken
// as a slave again.
enum { FREC_SLAVE_FLAG_EDITABLE = 4, FREC_SLAVE_MARK_DATUM = 8, FREC_SLAVE_MARK_FEATURE = 16 };

// Host codes of slave features (block 690100..690199 of the feature manager).
enum {
    FREC_ERR_SLAVE_OF_OTHER = 690101,  // the record is already the slave of another master
    FREC_ERR_SLAVE_OF_ITSELF = 690102,  // a record cannot be its own slave (or its master's master)
    FREC_ERR_NOT_A_SLAVE = 690103       // the record is not a slave of that master
};

// Makes `slave` a slave of `master` (appended to its slaves; a record already
// its slave stays where it is). `option` asks the host to also mark the slave
// out of date with its master; the grid features pass false. Raises the
// codes above for a slave of another record or a cycle.
void FREC_add_slave_feature(Vemo::FEATURE_RECORD* master, Vemo::FEATURE_RECORD* slave, bool option);
// Releases the slave from its master: the slave stays a record of the part,
// without master. Raises FREC_ERR_NOT_A_SLAVE when it is not one of its slaves.
void FREC_release_slave_feature(Vemo::FEATURE_RECORD* master, Vemo::FEATURE_RECORD* slave);
std::vector<Vemo::FEATURE_RECORD*> FREC_ask_slave_features(const Vemo::FEATURE_RECORD* master);
// Null for a record that is nobody's slave.
Vemo::FEATURE_RECORD* FREC_ask_master_feature(const Vemo::FEATURE_RECORD* slave);
// The two kinds of slaves a master may own: modelling slaves, whose class
// builds or changes bodies for the master (FMA_set_modelling_slave: the
// host's extrusions), and data slaves, every other kind (the library-sketch
// features of the ship module).
enum { FREC_SLAVE_CATEGORY_MODELLING = 0, FREC_SLAVE_CATEGORY_DATA = 1 };
// The master's slaves of that category, in the master's order; empty for
// another category.
std::vector<Vemo::FEATURE_RECORD*> FREC_ask_slave_features_of_category(const Vemo::FEATURE_RECORD* master,
                                                                        int category);
int FREC_ask_slave_flags(const Vemo::FEATURE_RECORD* slave);
void FREC_set_slave_flags(Vemo::FEATURE_RECORD* slave, int flags);
// The per-slave settings one to four: shown, selectable, editable on its
// own, listed among its master's features (the feature mark below)
// (ERROR_INVALID_ARGUMENT for another number). Logged for undo.
void FREC_set_slave_setting(Vemo::FEATURE_RECORD* slave, int setting, bool on);
bool FREC_ask_slave_setting(const Vemo::FEATURE_RECORD* slave, int setting);
// The datum and feature marks.
void FREC_set_datum_mark(Vemo::FEATURE_RECORD* record, bool on);
bool FREC_has_datum_mark(const Vemo::FEATURE_RECORD* record);
void FREC_set_feature_mark(Vemo::FEATURE_RECORD* record, bool on);
bool FREC_has_feature_mark(const Vemo::FEATURE_RECORD* record);

// The record is deleted at the end of the current (or next) update, after the
// post-update entries have run.
void CM_update_add_frec_to_delete(Vemo::FEATURE_RECORD* record);

// Body creation runs in phases: phase 0 for a record's first build, phase 2
// for every later build (the re-creation, in which a feature may give up
// objects it no longer needs before it builds again).
enum { FREC_BUILD_PHASE_FIRST = 0, FREC_BUILD_PHASE_RECREATE = 2 };
