/*
 * Declares the functions that hand the zakat screen its wording, so the screen itself holds no
 * literal text. A label without parameters stands alone. A sentence that carries a figure takes it
 * as a parameter: counts and sums arrive as plain numbers, while money, names and dates mostly
 * arrive as text that the caller has already formatted. The functions at the end turn days and
 * stored times into such text.
 */
#pragma once

#include <QString>

// A forward declaration is enough because QDate appears here only by const reference; a file that
// builds a day to pass in has to include QDate itself.
class QDate;

// The zakat screen's texts in the active language.
namespace ZakatTexts {
QString title();
QString refresh();
QString retry();
QString wholeWealth();
QString unpriced(int n);
QString addPrices();
QString thisBranch();
QString stock();
// The count is a number and the value is text, so the caller formats the amount first and passes
// the result as it should appear.
QString expired(int n, const QString &value);
QString expiredCounted();
QString stagnant();
QString stagnantHelp();
QString stagnantReport();
QString cash();
QString lastCount(const QString &date);
QString noCount();
QString bank();
QString bankHint();
QString received();
QString receivedHelp();
QString collectible();
QString dues();
QString debits();
QString branchTotal();
QString untickHint();
QString noCustomers();
QString search();
QString tickAll();
QString untickAll();
QString showMore(int n);
QString zakatYear();
QString hijri();
QString gregorian();
QString dueDate();
QString bothCalendars(const QString &date, const QString &hijriDate);
QString late();
QString allWealth();
QString outside();
QString outsideHelp();
QString gold();
QString goldHint(const QString &price);
QString unsaved();
QString missingBranches(const QString &names);
QString enterGold();
QString nisab();
QString total();
QString reached();
QString notReached();
QString zakatDue();
QString pharmacyShare();
QString outsideNotRecorded();
QString eachBranch();
QString oneZakat();
QString split();
QString noPartners();
QString perPartner();
QString sharesOff(double sum);
QString partnerAmount(const QString &v);
QString partnerZakat(const QString &v);
QString share();
QString disclaimer();
QString save();
QString noneSaved();
QString lastSaved(const QString &date);
QString saved();
QString saveFailed();
QString recordPayment();
QString paymentRecordedHint();
QString payFrom();
QString confirmMessage();
QString amount();
QString wallet();
QString period();
QString expenseName();
QString paymentRecorded();
QString alreadyRecorded();
QString paymentFailed();
QString cashWallet();
QString debtAge(const QString &range);
QString debtAgeUnknown();
QString ageRange(int bucket);
// A day as "yyyy-MM-dd"; a stored time as its day (the text itself when it is not a date); a day
// in the Umm al-Qura calendar as day/month/year ("—" outside its table).
QString dayText(const QDate &day);
QString storedDay(const QString &text);
QString hijriText(const QDate &day);
} // namespace ZakatTexts
