/*
 * Fetches onboarding pages from the server and supplies built-in ones in the active language.
 * getOnboardingPages checks the connection, requests the answer and passes it to pagesFromAnswer,
 * which sorts the entries and drops incomplete ones. An exception on that path ends as an empty
 * list, so the caller cannot tell being offline, an error and a lack of usable pages apart. The
 * built-in pages are not substituted here; that choice is left to the caller.
 */
#include "services/onboarding/onboarding_service.h"

#include "core/api_helper/api_consumer.h"
#include "core/api_helper/network_info.h"
#include "core/localization/app_language.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

using Json = nlohmann::ordered_json;

// A missing key and a JSON null both give a null QString. A value that is not a string is given as
// its JSON text, so a title of 12 becomes "12" instead of throwing.
QString asText(const Json &object, const char *key)
{
    if (!object.contains(key) || object[key].is_null())
        return QString();
    const Json &v = object[key];
    return QString::fromStdString(v.is_string() ? v.get<std::string>() : v.dump());
}

// A missing or null order counts as 0 and so sorts ahead of positive ones. A fraction is cut
// toward zero: 2.9 becomes 2 and ties with 2. A string such as "2" throws, which costs the whole
// answer and not just its entry.
long long orderOf(const Json &object)
{
    if (!object.contains("order") || object["order"].is_null())
        return 0;
    const Json &v = object["order"];
    if (v.is_number_integer())
        return v.get<long long>();
    if (v.is_number())
        return static_cast<long long>(v.get<double>());
    throw std::runtime_error("onboarding order is not a number");
}

} // namespace

// Checks nothing itself: absent fields come out empty and are left for pagesFromAnswer to filter.
PageContent PageContent::fromApiJson(const Json &object)
{
    return PageContent{asText(object, "image"), asText(object, "title"), asText(object, "description"), true};
}

QList<PageContent> builtInOnboardingPages()
{
    return {
        {QStringLiteral("assets/images/onboarding1.png"),
         tx(u"اطلب الأدوية من الموردين بثوانٍ", u"Order medicines from suppliers in seconds",
            u"Tedarikçilerden saniyeler içinde ilaç sipariş edin"),
         tx(u"أنشئ طلبات شراء مباشرة من النظام،\nوتابع حالتها لحين التسليم بدون فوضى أو تأخير.",
            u"Create purchase orders directly from the system,\nand track their status until delivery — without chaos or delay.",
            u"Satın alma siparişlerini doğrudan sistemden oluşturun,\nve teslimata kadar durumunu takip edin — kaos veya gecikme olmadan."),
         false},
        {QStringLiteral("assets/images/onboarding2.png"),
         tx(u"تابع مخزون أدويتك لحظة بلحظة", u"Track your medicine stock in real time",
            u"İlaç stoğunuzu gerçek zamanlı takip edin"),
         tx(u"راقب الكميات، تواريخ الانتهاء، وتلقَّ التنبيهات التلقائية قبل نفادها — كل ذلك من مكان واحد.",
            u"Monitor quantities, expiration dates, and get automatic alerts before running out — all in one place.",
            u"Miktarları, son kullanma tarihlerini izleyin ve tükenmeden önce otomatik uyarılar alın — hepsi tek bir yerde."),
         false},
        {QStringLiteral("assets/images/onboarding3.png"),
         tx(u"سجّل عمليات البيع بسهولة وبدقة", u"Record sales operations easily and accurately",
            u"Satış işlemlerini kolayca ve doğru şekilde kaydedin"),
         tx(u"أضف الأدوية المباعة بسرعة مع حساب تلقائي للربح\nوالخسارة وتنبيهات في حال التسعير غير المناسب.",
            u"Quickly add sold medicines with automatic profit\nand loss calculation and alerts for inappropriate pricing.",
            u"Satılan ilaçları hızlıca ekleyin, otomatik kâr\nve zarar hesaplaması ve uygunsuz fiyatlandırma için uyarılar alın."),
         false},
    };
}

OnboardingService::OnboardingService(ApiConsumer &api, NetworkInfo &network) : api_(api), network_(network) {}

QList<PageContent> OnboardingService::pagesFromAnswer(const Json &answer)
{
    std::vector<std::pair<long long, Json>> items;
    if (answer.is_object() && answer.contains("data") && answer["data"].is_array())
        for (const Json &item : answer["data"])
            if (item.is_object())
                items.emplace_back(orderOf(item), item);
    // The sort is stable, so entries with equal orders, such as several without one, keep the
    // sequence the server sent.
    std::stable_sort(items.begin(), items.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<PageContent> pages;
    for (const auto &item : items) {
        const PageContent page = PageContent::fromApiJson(item.second);
        // Whitespace alone counts as missing, but the text is kept untrimmed in the page.
        if (!page.image.trimmed().isEmpty() && !page.title.trimmed().isEmpty() && !page.description.trimmed().isEmpty())
            pages << page;
    }
    return pages;
}

QCoro::Task<QList<PageContent>> OnboardingService::getOnboardingPages()
{
    try {
        const bool online = co_await network_.isConnected();
        if (!online)
            co_return QList<PageContent>();
        const Json answer = co_await api_.get(QStringLiteral("v1/onboarding"));
        QList<PageContent> pages = pagesFromAnswer(answer);
        co_return pages;
    } catch (...) {
        // Also catches the throw of orderOf, which passes through pagesFromAnswer.
        co_return QList<PageContent>();
    }
}
