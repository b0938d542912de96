#pragma once

#include <QString>
#include <stdexcept>

// Base of every failure that carries a text meant for the user. The text is kept as
// QString so accents survive; what() gives the UTF-8 form for logs and test output.
class QvError : public std::runtime_error {
public:
    explicit QvError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const noexcept { return text_; }

private:
    QString text_;
};

// A value that does not fit where it must go (a number too large to spell, a time part out of range).
class ERangeError : public QvError {
public:
    using QvError::QvError;
};

// A text that cannot be converted (not an integer, not a number).
class EConvertError : public QvError {
public:
    using QvError::QvError;
};
