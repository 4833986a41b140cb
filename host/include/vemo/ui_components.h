// Dialog components the ship dialogs show: on-screen dimensions (linear,
// angular and along a path) with a value field, and the end-cut options
// component. Plain C++ objects owned by their dialog, never stored in parts
// and not undone.
#pragma once
#include <string>

namespace Vemo {

// A dimension's value field: a text and a numeric value. Setting the value
// writes its text (shortest form that reads back); setting a text that reads
// as a number sets the value too. The update mode of the last change is
// kept (what the dialog does with it is the dialog's).
class UICOMP_dimension {
public:
    virtual ~UICOMP_dimension() = default;
    virtual const char* GetValueText() const { return m_text.c_str(); }
    virtual void SetValueText(const char* text, int updateMode);
    virtual double GetValue() const { return m_value; }
    virtual void SetValue(double value, int updateMode);
    int AskLastUpdateMode() const { return m_updateMode; }

private:
    std::string m_text = "0";
    double m_value = 0.0;
    int m_updateMode = 0;
};

// A linear dimension also has the direction along which it measures.
class UICOMP_linear_dim : public UICOMP_dimension {
public:
    virtual void GetDirection(double direction[3]) const;
    virtual void SetDirection(const double direction[3]);

private:
    double m_direction[3] = {1, 0, 0};
};

class UICOMP_angular_dim : public UICOMP_dimension {};
class UICOMP_on_path_dim : public UICOMP_dimension {};

// The end-cut options of one profile end: the end-cut type and the texts of
// its shape fields.
class UICOMP_SHIP_endcut_options {
public:
    virtual ~UICOMP_SHIP_endcut_options() = default;
    virtual int GetEndcutType() const { return m_type; }
    virtual void SetEndcutType(int type) { m_type = type; }
    enum Field { RADIUS, SETBACK, LENGTH, HEIGHT, ANGLE, FIELD_COUNT };
    virtual const char* GetFieldText(Field field) const;
    virtual void SetFieldText(Field field, const char* text);

private:
    int m_type = 0;
    std::string m_fields[FIELD_COUNT];
};

}  // namespace Vemo
