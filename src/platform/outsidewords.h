#pragma once

// Words that come from outside the program: the head office's refusals and answers, values of
// the head office's lists and packets, a mail or web server's words, the database engine's own
// words. They may be of any length and hold anything; the program keeps them and shows them at
// a length a person reads, on lines of their own making: control characters are shown as "�"
// (tabs and line breaks as blanks, or as line breaks where lines are kept), the marks that
// turn the direction of the text are dropped, and what is longer than its room is cut with
// "…". Whoever stores such words and whoever shows them goes through here, and the desktop's
// message box does the same for every text it is given (ui/boxes.h).

#include <QChar>
#include <QString>

namespace kv {

// How much of them is kept: stored (a refusal of the head office), or given whole in the
// Details part of a message box.
inline constexpr int kOutsideWordsKept = 2000;
// How much of them a message shows in its own lines (a refusal, a server's answer).
inline constexpr int kOutsideWordsShown = 300;
// How much of one value a message quotes ("…" is not a date).
inline constexpr int kOutsideValueShown = 60;

// The marks that turn the direction of the text after them (embeddings, overrides, isolates
// and their ends): in a name, a purpose or a quoted value they make it show as other text.
bool turnsDirection(QChar c);
// The marks that set the direction of the text around them (left-to-right, right-to-left and
// the Arabic letter mark): at the start of outside words they turn the whole line round.
bool marksDirection(QChar c);

// The words on one line, at most `most` characters (the last of them "…" when cut): line breaks
// and tabs as blanks, runs of blanks as one, control characters as "�", the direction's marks
// dropped. `wasCut`, when given, tells whether anything was cut.
QString outsideWords(const QString &text, int most = kOutsideWordsShown, bool *wasCut = nullptr);

// The same with its lines kept: at most `mostLines` lines and `most` characters in all, cut
// with "…" where either ends. Blanks inside a line are kept as they are.
QString outsideLines(const QString &text, int most, int mostLines, bool *wasCut = nullptr);

// Outside words quoted last in a message, after "Details: " on a paragraph of their own, cut
// to kOutsideWordsShown characters (nothing for none). Returns the words whole (up to
// kOutsideWordsKept characters) when they were cut, for the box's Details part, else nothing.
QString appendDetails(QString &message, const QString &words);

} // namespace kv
