// Hand-written members of Vemo::Ship::SteelSpreadsheetData, one stored
// name/value pair of a steel spreadsheet feature: only its initialiser,
// which the generated class declares.
#ifdef KEELFORM_SCHEMA_PROLOGUE
#else
#endif
