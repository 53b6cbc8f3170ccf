/*
 * Adds up customer balances in one of two ways and supplies the matching explanation in the active
 * language.
 */
#include "services/money/receivables_count.h"

#include "core/localization/app_language.h"

#include <algorithm>

// Balances of 100 and -30 with a walk-in of 20 give 90 as the net, and 100 as what is owed.
double Receivables::total(const QList<CustomerBalance> &balances, ReceivablesCount count)
{
    double sum = 0;
    for (const CustomerBalance &c : balances) {
        if (count == ReceivablesCount::netOfEveryCustomer)
            sum += c.balance;
        else if (c.balance > 0 && !c.walkIn)
            sum += c.balance;
    }
    // Balances of -50 and 20 net to -30, which is returned as 0. The other count adds positive
    // balances alone, so it needs no floor.
    return count == ReceivablesCount::netOfEveryCustomer ? std::max(0.0, sum) : sum;
}

QString Receivables::note(ReceivablesCount count)
{
    // Each text also names the screens that count the other way, so a change to either rule in
    // total affects both texts.
    if (count == ReceivablesCount::netOfEveryCustomer)
        return tx(u"صافي أرصدة جميع الزبائن، ومنهم الزبون النقدي ومن له رصيد دائن؛ تقرير الزبائن والزكاة يجمعان من عليه دين فقط دون الزبون النقدي",
                  u"The net of every customer's balance, the walk-in customer and customers in credit included; the customer "
                  u"report and zakat add up only those who owe, without the walk-in customer",
                  u"Tüm müşterilerin net bakiyesi, peşin müşteri ve alacaklı müşteriler dahil; müşteri raporu ve zekat yalnızca "
                  u"borçlu olanları, peşin müşteri hariç toplar");
    return tx(u"ما على الزبائن المدينين فقط، دون الزبون النقدي؛ الميزانية والصندوق يعرضان صافي أرصدة جميع الزبائن",
              u"What the customers who owe owe, the walk-in customer left out; the balance sheet and the cashbox show the "
              u"net of every customer's balance",
              u"Yalnızca borçlu müşterilerin borcu, peşin müşteri hariç; bilanço ve kasa tüm müşterilerin net bakiyesini gösterir");
}
