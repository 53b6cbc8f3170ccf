/*
 * Builds the lists of navigation entries for the main drawer and the settings drawer, with titles
 * in the language asked for. Rows are held back in three ways: those tied to the role are left out
 * while the list is built, those tied to an organisation feature are marked and dropped by
 * OrgFeatureDrawerFilter::apply(), and those with a permission stay visible and are refused in
 * AppDrawer::tap(). The order of the result matters, because the shell uses positions in the
 * filtered list as page indices.
 */
#include "views/ads/screens/drawer_items.h"

#include "views/shell/shell_session.h"

namespace {
// The texts come as English, Arabic, Turkish, while tx() takes Arabic first. A language other than
// English or Turkish gets the Arabic text.
QString pick(AppLanguage language, const char16_t *en, const char16_t *ar, const char16_t *tr)
{
    switch (language) {
    case AppLanguage::English: return QString::fromUtf16(en);
    case AppLanguage::Turkish: return QString::fromUtf16(tr);
    default: return QString::fromUtf16(ar);
    }
}

// Only the title may hold characters beyond Latin-1; icon names, the route and the permission are
// read as Latin-1.
DrawerEntity entry(AppLanguage l, const char16_t *en, const char16_t *ar, const char16_t *tr, const char *icon,
                   const char *iconFill, const char *route, const char *permission = nullptr)
{
    DrawerEntity e;
    e.title = pick(l, en, ar, tr);
    e.icon = QString::fromLatin1(icon);
    // Without a filled icon the plain one serves for both states, so iconFill is not left empty.
    e.iconFill = QString::fromLatin1(iconFill ? iconFill : icon);
    e.routeName = QString::fromLatin1(route);
    // An entry without a permission keeps an empty optional, and tap() then opens it with no
    // check.
    if (permission)
        e.permission = QString::fromLatin1(permission);
    return e;
}

// Turns an exception from a session hook into false, so a failing check hides its row and the rest
// of the list is still built.
template <typename F>
bool safely(F f)
{
    try {
        return f();
    } catch (...) {
        return false;
    }
}
}

// Both features start hidden and appear once a watch in a drawer or the shell has read the
// organisation row. Whoever changes a flag must call apply() again, since lists already made do
// not follow it.
bool OrgFeatureDrawerFilter::multiStorageEnabled = false;
bool OrgFeatureDrawerFilter::studentsEnabled = false;

bool manualInvoicesAvailable()
{
    return safely([] { return ShellSession::instance().isManager && ShellSession::instance().isManager(); });
}

// DesktopShell::onFlags() also compares this answer with the last one, to notice that the Goods
// Transfer row has come or gone.
bool chainTransferAvailable()
{
    return safely([] { return ShellSession::instance().chainTransferAvailable && ShellSession::instance().chainTransferAvailable(); });
}

bool zakatAvailable()
{
    return safely([] {
        const ShellSession &s = ShellSession::instance();
        // The two hooks differ when unset: no isManager hides the row, no terminalMode counts as
        // not being in terminal mode. If either throws, the row is hidden.
        return s.isManager && s.isManager() && !(s.terminalMode && s.terminalMode());
    });
}

// Home must stay first and unmarked, because the shell starts at position 0 and falls back to it.
// Routes must stay unique, as the shell finds the remembered section by its route after a flag
// change.
QList<DrawerEntity> getDrawerItems(AppLanguage l)
{
    QList<DrawerEntity> list;
    list << entry(l, u"Home", u"الرئيسية", u"Ana Sayfa", "home-2", "home-fill", "/ads_screen");
    list << entry(l, u"Point of Sale", u"نقطة البيع", u"Satış Noktası", "ticket", "ticket_fill", "/point_of_sales_screen", "pos");
    list << entry(l, u"Payment", u"الدفع", u"Ödeme", "card", "card_fill", "/payment_screen", "payment");
    // This row has no permission, so leaving it out is its only check in the drawer. For a manager
    // it takes position 3 and moves Item Purchase from 3 to 4.
    if (manualInvoicesAvailable())
        list << entry(l, u"Manual invoices", u"الفواتير اليدوية", u"Manuel faturalar", "receipt-item", nullptr, "/manual_invoices_screen");
    list << entry(l, u"Item Purchase", u"شراء الأصناف", u"Ürün Satın Alma", "receipt-item", nullptr, "/purchasing_items_screen",
                  "purchasing_items");
    list << entry(l, u"Shortages", u"النواقص", u"Eksikler", "note", nullptr, "/shortages_screen", "purchasing_items");
    list << entry(l, u"Purchase order requests", u"طلبيات الشراء", u"Satın alma sipariş talepleri", "receipt-item", nullptr,
                  "/orders_requests_screen", "purchasing_items");
    list << entry(l, u"Customers", u"الزبائن", u"Müşteriler", "people", "people_fill", "/customer_screen", "customers");
    list << entry(l, u"Suppliers", u"الموردين", u"Tedarikçiler", "buliding", nullptr, "/suppliers_screen", "suppliers");
    list << entry(l, u"Items", u"الأصناف", u"Ürünler", "element-3", "category_fill", "/categories_screen", "items");
    DrawerEntity storages = entry(l, u"Storages", u"المخازن", u"Depolar", "box", "box_fill", "/storages_screen", "items");
    // The row is added whatever the flag says; a caller that shows the list without apply() would
    // show it to everyone.
    storages.multiStorageOnly = true;
    list << storages;
    // tap() opens this route over the current page, so it does not become the selected section.
    if (chainTransferAvailable())
        list << entry(l, u"Goods Transfer", u"ترحيل بضاعة", u"Mal Transferi", "repeat", nullptr, "/chain_transfer_hub_screen");
    list << entry(l, u"Employees", u"الموظفين", u"Çalışanlar", "profile-2user", "profile-2user_fill", "/employees_screen", "employees");
    DrawerEntity students = entry(l, u"Student requests", u"طلبات الطلاب", u"Öğrenci talepleri", "profile-2user",
                                  "profile-2user_fill", "/student_requests_screen", "students");
    // Two conditions meet here: the feature must be on for the row to be seen, and the "students"
    // permission is needed to open it.
    students.studentsOnly = true;
    list << students;
    list << entry(l, u"Expenses", u"المصروفات", u"Giderler", "dollar-circle", "dollar-circle_fill", "/expense_screen", "expenses");
    list << entry(l, u"Inventory", u"الجرد", u"Envanter", "3d-rotate", "3d-rotate-fill", "/inventory_screen", "inventory");
    list << entry(l, u"Reports", u"التقارير", u"Raporlar", "note", nullptr, "/reports_dashboard_screen", "reports");
    list << entry(l, u"Financial Department", u"القسم المالي", u"Finans Departmanı", "wallet-3", "wallet-3-fill",
                  "/financial_department_screen", "financial");
    if (zakatAvailable())
        list << entry(l, u"Zakat calculator", u"حاسبة الزكاة", u"Zekat hesaplayıcı", "moon", nullptr, "/zakat_screen");
    // The capital S belongs to the route; tap() compares the exact text to open the settings over
    // the page.
    list << entry(l, u"Settings", u"الإعدادات", u"Ayarlar", "setting-2", nullptr, "/setting_Screen");
    return list;
}

// These entries have neither marks nor permissions, so apply() returns them unchanged and their
// drawer starts no watch. The manager rows are the only ones that vary.
QList<DrawerEntity> drawerSettingsList(AppLanguage l)
{
    const bool manager = safely([] { return ShellSession::instance().isManager && ShellSession::instance().isManager(); });
    QList<DrawerEntity> list;
    list << entry(l, u"Personal Data", u"البيانات الشخصية", u"Kişisel Bilgiler", "profile", "profile_fill", "/personal_profile_Screen");
    list << entry(l, u"Pharmacy Data", u"بيانات الصيدلية", u"Eczane Bilgileri", "healthicons_pharmacy", nullptr, "/pharmacy_profile_Screen");
    if (manager)
        list << entry(l, u"Pharmacy Setup", u"إعداد الصيدلية", u"Eczane Kurulumu", "setting-2", nullptr, "/setup_wizard_screen");
    list << entry(l, u"Notifications", u"الإشعارات", u"Bildirimler", "notification", "notification_fill", "/notifications_screen");
    if (manager)
        list << entry(l, u"Notify staff", u"إشعار للموظفين", u"Çalışanlara bildirim", "notification", "notification_fill",
                      "/send_staff_notification_screen");
    list << entry(l, u"Change Password", u"تغيير كلمة السر", u"Şifre Değiştir", "key", "key_bold", "/change_password_screen");
    list << entry(l, u"Languages", u"اللغات", u"Diller", "global", "global_fill", "/all_languages_screen");
    list << entry(l, u"About the App", u"عن التطبيق", u"Uygulama Hakkında", "info-circle", "info_circle_fill", "/about_app_screen");
    list << entry(l, u"Privacy Policy", u"سياسة الخصوصية", u"Gizlilik Politikası", "shield-tick", "shield-tick-fill", "/privacy_policy_screen");
    list << entry(l, u"Terms & Conditions", u"الشروط و الأحكام", u"Şartlar ve Koşullar", "message-question",
                  "message-question-fill", "/condationa_screen");
    list << entry(l, u"Support", u"الدعم الفني", u"Destek", "support", "24-support-fill", "/support_screen");
    // AppDrawer::rebuildList() looks for this exact route to colour the row red, so both places
    // must change together.
    list << entry(l, u"Delete your account", u"حذف حسابك", u"Hesabınızı Silin", "trash", "trash_bold", "/delete_account_screen");
    return list;
}

// Keeps the order and copies the entries that pass; the input is not changed. With both flags off,
// Storages and Student requests go and later rows move up. An entry with both marks would need
// both flags.
QList<DrawerEntity> OrgFeatureDrawerFilter::apply(const QList<DrawerEntity> &entries)
{
    QList<DrawerEntity> out;
    for (const DrawerEntity &e : entries) {
        if (e.multiStorageOnly && !multiStorageEnabled)
            continue;
        if (e.studentsOnly && !studentsEnabled)
            continue;
        out << e;
    }
    return out;
}
