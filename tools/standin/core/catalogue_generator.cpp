/*
 * Makes a pharmacy's sample data as table rows and passes them one by one to the caller's sink:
 * the catalogue, its opening stock and a run of plain movements. Values are computed from an index
 * and ids from a text naming the row, so the stock generators rebuild product and batch ids
 * instead of receiving them. This works only when the calls get the same shape, and the stock rows
 * refer to rows that generateCatalogue supplies. The scanning demo is a fixed set of extra
 * products, added when the shape allows it. No state is kept between calls.
 */
#include "catalogue_generator.h"

#include "crypto.h"

#include <QDate>
#include <QString>

#include <cmath>
#include <cstdio>

namespace standin {

using Json = nlohmann::ordered_json;

namespace {

// Fixed rather than taken from the clock, so a second run writes the same created_at and
// updated_at; the expiry dates move with seedDay instead.
const char *kSeedTime = "2026-01-01T09:00:00";

struct Medicine {
  const char *genericEn, *genericAr, *brandEn, *brandAr;
  const char *atc, *use;
};

// Generic names are written as pharmacists type them: hamza forms (أ إ آ), ta marbuta (ة).
const Medicine kMedicines[] = {
    {"Paracetamol", "باراسيتامول", "Panadol", "بنادول", "N02BE01", "pain and fever"},
    {"Ibuprofen", "إيبوبروفين", "Brufen", "بروفين", "M01AE01", "pain and inflammation"},
    {"Amoxicillin", "أموكسيسيلين", "Augmentin", "أوجمنتين", "J01CA04", "bacterial infections"},
    {"Omeprazole", "أوميبرازول", "Losec", "لوسك", "A02BC01", "acid reflux and ulcers"},
    {"Azithromycin", "أزيثرومايسين", "Zithromax", "زيثروماكس", "J01FA10", "respiratory infections"},
    {"Metformin", "ميتفورمين", "Glucophage", "جلوكوفاج", "A10BA02", "type 2 diabetes"},
    {"Atorvastatin", "أتورفاستاتين", "Lipitor", "ليبيتور", "C10AA05", "high cholesterol"},
    {"Amlodipine", "أملوديبين", "Norvasc", "نورفاسك", "C08CA01", "high blood pressure"},
    {"Cetirizine", "سيتيريزين", "Zyrtec", "زيرتك", "R06AE07", "allergies"},
    {"Loratadine", "لوراتادين", "Claritine", "كلاريتين", "R06AX13", "allergies"},
    {"Diclofenac", "ديكلوفيناك", "Voltaren", "فولتارين", "M01AB05", "joint pain"},
    {"Salbutamol", "سالبوتامول", "Ventolin", "فنتولين", "R03AC02", "asthma"},
    {"Ascorbic acid", "فيتامين سي", "Redoxon", "ريدوكسون", "A11GA01", "vitamin C deficiency"},
    {"Insulin glargine", "إنسولين جلارجين", "Lantus", "لانتوس", "A10AE04", "diabetes"},
    {"Acetylsalicylic acid", "أسبرين", "Aspocid", "أسبوسيد", "B01AC06", "prevention of clots"},
    {"Ciprofloxacin", "سيبروفلوكساسين", "Ciprobay", "سيبروباي", "J01MA02", "urinary infections"},
    {"Esomeprazole", "إيزوميبرازول", "Nexium", "نيكسيوم", "A02BC05", "acid reflux"},
    {"Losartan", "لوسارتان", "Cozaar", "كوزار", "C09CA01", "high blood pressure"},
    {"Folic acid", "حمض الفوليك", "Folicum", "فوليكوم", "B03BB01", "pregnancy supplement"},
    {"Ferrous sulfate", "كبريتات الحديد", "Ferro-Gradumet", "فيروجرادوميت", "B03AA07", "iron deficiency"},
    {"Calcium carbonate", "كربونات الكالسيوم", "Calcium Sandoz", "كالسيوم ساندوز", "A12AA04", "calcium deficiency"},
    {"Domperidone", "دومبيريدون", "Motilium", "موتيليوم", "A03FA03", "nausea"},
    {"Metronidazole", "ميترونيدازول", "Flagyl", "فلاجيل", "P01AB01", "amoebic infections"},
    {"Fluconazole", "فلوكونازول", "Diflucan", "ديفلوكان", "J02AC01", "fungal infections"},
    {"Prednisolone", "بريدنيزولون", "Predsol", "بريدسول", "H02AB06", "inflammation"},
    {"Hydrocortisone", "هيدروكورتيزون", "Fucicort", "فيوسيكورت", "D07AA02", "skin inflammation"},
    {"Caffeine", "كافيين", "Panadol Extra", "بنادول إكسترا", "N06BC01", "with pain relievers"},
    {"Chlorpheniramine", "كلورفينيرامين", "Allergex", "أليرجكس", "R06AB04", "allergies and colds"},
    {"Pseudoephedrine", "سودوإيفيدرين", "Sudafed", "سودافيد", "R01BA02", "nasal congestion"},
    {"Zinc sulfate", "كبريتات الزنك", "Zinctron", "زنكترون", "A12CB01", "zinc deficiency"},
};
// The generators step through the table with modulo, and some links go by position: 1 is
// ibuprofen, 26 caffeine and 28 pseudoephedrine. A medicine inserted before one of these would
// shift the link to another substance.
constexpr int kMedicineCount = int(sizeof kMedicines / sizeof kMedicines[0]);

struct Named {
  const char *en, *ar;
};
// Dosage forms; some Arabic names carry diacritics and tatweel as they appear on packs.
const Named kForms[] = {{"Tablets", "أقراص"},      {"Capsules", "كبسولات"},  {"Syrup", "شَرَاب"},
                        {"Cream", "كريم"},          {"Drops", "قطرة"},        {"Injection", "حقنة"},
                        {"Suspension", "مُعَلَّق"}, {"Effervescent", "فوّار"}};
// Products pick forms and categories by index modulo 8, written as a plain number further down, so
// both lists must keep at least eight entries. A ninth would be written as a row but used by no
// product.
const Named kCategories[] = {{"Pain relief", "مسكنات"},      {"Antibiotics", "مضادات حيوية"},
                             {"Digestive", "الجهاز الهضمي"}, {"Cardiology", "أمراض القلب"},
                             {"Allergy", "حساسية"},          {"Vitamins", "فيتامينات"},
                             {"Diabetes", "السكري"},         {"Skin care", "العناية بالبشرة"}};
const char *kUnits[] = {"mg", "ml", "g", "mcg", "IU"};
const int kStrengths[] = {5, 10, 20, 40, 100, 250, 400, 500, 850, 1000};

std::string digits(long long n, int width)
{
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", width, n);
  return buf;
}

// Appends the GS1 check digit to the digits given.
std::string withCheck(std::string body)
{
  int sum = 0;
  for (size_t k = 0; k < body.size(); ++k) {
    // Weights count from the right, where the last digit before the check digit weighs 3, so one
    // rule fits bodies of 7, 11, 12 and 13 digits. For 629000000000 the sum is 6 + 2 * 3 + 9 = 21,
    // and the check digit is 9.
    const int weight = ((body.size() - k) % 2 == 1) ? 3 : 1;
    sum += (body[k] - '0') * weight;
  }
  // The outer modulo matters when the sum is a multiple of 10: 10 - 0 would otherwise give 10,
  // which is not a single digit.
  body.push_back(static_cast<char>('0' + (10 - sum % 10) % 10));
  return body;
}

// One barcode per product in the four written forms of a GTIN.
std::string barcodeOf(int i)
{
  // The index modulo 4 picks the form, so product 6 gets an EAN-8 from 6 / 4 = 1: the body 6200001
  // and the check digit 7. Only five digits are free there, so the short codes start again after
  // 100000 of them, which is 400000 products.
  switch (i % 4) {
  case 0: return withCheck("629" + digits(i, 9));                 // EAN-13
  case 1: return withCheck("04" + digits(i, 9));                  // UPC-A
  case 2: return withCheck("62" + digits((i / 4) % 100000, 5));   // EAN-8
  default: return withCheck("1629" + digits(i, 9));               // GTIN-14
  }
}

std::string namedJson(const Named &n)
{
  Json j = Json::object();
  j["en"] = n.en;
  j["ar"] = n.ar;
  return j.dump();
}

Json stamp(Json row)
{
  row["created_at"] = kSeedTime;
  row["updated_at"] = kSeedTime;
  return row;
}

std::string dayPlus(const std::string &seedDay, int days)
{
  // An empty or unreadable seeding day falls back to 2026-01-01. Negative days go back in time:
  // -20 from that date gives 2025-12-12.
  QDate d = QDate::fromString(QString::fromStdString(seedDay), Qt::ISODate);
  if (!d.isValid())
    d = QDate(2026, 1, 1);
  return d.addDays(days).toString(Qt::ISODate).toStdString();
}

double cents(double v) { return std::round(v * 100) / 100; }

// Prices run from 5.00 to 504.75 in steps of 0.25 and repeat after 2000 products. Product 1 costs
// 5 + 37 / 4 = 14.25, with a cost price of 10.69 and, at one percent less, an average cost of
// 10.58.
double priceOf(int i) { return 5.0 + (i * 37 % 2000) / 4.0; }
double costOf(int i) { return cents(priceOf(i) * 0.75); }
// The average cost of the pharmacy's product, a little off its list cost: the cost its opening stock
// came in at, so that the stock is worth at its average cost what it cost when it came in.
double avgCostOf(int i) { return cents(costOf(i) * (1 + (i % 5 - 2) / 100.0)); }

int batchesOf(int i) { return i % 3 == 0 ? 2 : 1; }
// A positive batchesPerProduct overrides the default of one or two. The catalogue and the opening
// stock both loop up to this number, so with different shapes a movement could name a batch that
// was not written.
int batchesOf(const CatalogueShape &shape, int i) { return shape.batchesPerProduct > 0 ? shape.batchesPerProduct : batchesOf(i); }
// Expiry classes relative to the seeding day: expired, within 30 days, within 90 days, later.
int expiryDays(int i, int batch)
{
  if (batch > 0)
    return 400 + i % 200;
  static const int offsets[] = {-20, 15, 60, 400};
  // Product 5 falls in class 1 and gets 15 + 5 = 20 days. The added 0 to 6 days keep each class
  // within its limit: the first three end at -14, 21 and 66 days at the latest.
  return offsets[i % 4] + i % 7;
}

std::string ingredientId(int k) { return stableUuid("active_ingredient:" + std::to_string(k)); }

// The scanning demo's products. Ingredients: 1 ibuprofen, 28 pseudoephedrine; forms: 0 tablets,
// 2 syrup; stock: 0 not carried, else the quantity of the in-stock batch, expiring `days` after the
// seeding day.
struct ScanDemo {
  // The key goes into the stable ids and must be unique in the table. A carried entry needs at
  // least one of barcode, identifier and alternative, since its batches take their GTIN from the
  // first one that is set.
  const char *key, *name, *barcode, *identifier;
  int form;
  // A null ibuprofen leaves out both ingredient links. When it is set, the unit must be set too,
  // because the id of the unit is built from it.
  const char *ibuprofen, *unit; // strength and unit of ibuprofen (pseudoephedrine: 30 mg)
  int quantity, days;
  int soldOutDays; // an earlier batch of the same GTIN, sold out (0: none)
  const char *alternative = nullptr; // an alternative barcode
  int strips = 2, pills = 10;         // per box; 0: not defined
  bool priced = true;                 // false: no sell price (the point of sale prices it from the cost)
};
// The size comes from a constant: an extra entry does not compile, and a missing one would leave a
// blank entry whose null key cannot be turned into id text. Entries cold-200 and sinus-200 have
// one strength, written 200 and 200.0, so comparing the text would not match them.
const ScanDemo kScanDemo[kScanningDemoProducts] = {
    {"shared-carried", "Kavelo Demo Shared Code Tablets (carried)", "6299990000013", nullptr, 0, nullptr, nullptr, 24, 300, 0},
    {"shared-other", "Kavelo Demo Shared Code Capsules (other maker)", "6299990000013", nullptr, 0, nullptr, nullptr, 0, 0, 0},
    {"gtin14", "Kavelo Demo Box Stored as GTIN-14", "06299990000020", nullptr, 0, nullptr, nullptr, 15, 240, 0},
    {"linked", "Kavelo Demo Linked GTIN Only", nullptr, "06299990000037", 0, nullptr, nullptr, 8, 180, 0},
    {"two-batches", "Kavelo Demo Two Batches", "6299990000044", nullptr, 0, nullptr, nullptr, 12, 200, 20},
    {"cold-200", "Kavelo Demo Cold Relief 200/30 Tablets", "6299990000051", nullptr, 0, "200", "mg", 6, 20, 0},
    {"sinus-200", "Kavelo Demo Sinus Ease 200/30 Tablets", "6299990000068", nullptr, 0, "200.0", "mg", 18, 400, 0},
    {"cold-400", "Kavelo Demo Cold Relief Forte 400/30 Tablets", "6299990000075", nullptr, 0, "400", "mg", 4, 10, 0},
    {"cold-syrup", "Kavelo Demo Cold Relief 200/30 Syrup", "6299990000082", nullptr, 2, "200", "mg", 0, 0, 0},
    // Two carried products in stock on one barcode: the point of sale asks which one was meant.
    {"tie-tablets", "Kavelo Demo Twin Code Tablets", "6299990000099", nullptr, 0, nullptr, nullptr, 10, 300, 0},
    {"tie-capsules", "Kavelo Demo Twin Code Capsules", "6299990000099", nullptr, 0, nullptr, nullptr, 10, 300, 0},
    {"alternative-only", "Kavelo Demo Alternative Code Only", nullptr, nullptr, 0, nullptr, nullptr, 7, 250, 0, "6299990000105"},
    // A bottle sold whole (no strips or pills per box) and a product without a sell price.
    {"whole-bottle", "Kavelo Demo Cough Syrup 120 ml", "6299990000112", nullptr, 2, nullptr, nullptr, 9, 300, 0, nullptr, 0, 0},
    {"unpriced", "Kavelo Demo Unpriced Ointment", "6299990000129", nullptr, 0, nullptr, nullptr, 6, 300, 0, nullptr, 3, 0, false},
};

std::string scanDemoProductId(const ScanDemo &d) { return stableUuid(std::string("product:scan_demo:") + d.key); }
std::string scanDemoOpId(const CatalogueShape &shape, const ScanDemo &d)
{
  return stableUuid("organization_product:" + shape.organizationId + ":scan_demo:" + d.key);
}
std::string scanDemoBatchId(const CatalogueShape &shape, const ScanDemo &d, bool soldOut)
{
  return stableUuid("product_batch:" + shape.organizationId + ":scan_demo:" + d.key + (soldOut ? ":sold_out" : ""));
}
// Zeros on the left do not change the check digit, because its weights count from the right:
// 6299990000013 becomes 06299990000013. A code of 14 characters or more is returned as it is.
std::string gtin14Of(const std::string &code) { return code.size() >= 14 ? code : std::string(14 - code.size(), '0') + code; }
bool scanningDemoOn(const CatalogueShape &shape)
{
  // The demo links use ingredient 28 and ingredients are numbered from 0, so the catalogue must
  // write at least 29 of them.
  return shape.scanningDemo && !shape.organizationId.empty() && shape.ingredients > 28;
}

} // namespace

std::string catalogueProductId(int index) { return stableUuid("product:" + std::to_string(index)); }
std::string catalogueOrganizationProductId(const std::string &organizationId, int index)
{
  return stableUuid("organization_product:" + organizationId + ":" + std::to_string(index));
}
std::string catalogueBatchId(const std::string &organizationId, int index, int batch)
{
  return stableUuid("product_batch:" + organizationId + ":" + std::to_string(index) +
                    (batch ? ":" + std::to_string(batch) : std::string()));
}
double catalogueAverageCost(int index)
{
  return avgCostOf(index);
}

bool catalogueCarries(const CatalogueShape &shape, int index)
{
  if (shape.organizationId.empty())
    return false;
  // A negative carried picks a mix that leaves out products 6, 13, 20 and so on; zero carries
  // nothing, and 100 carries products 0 to 99.
  return shape.carried < 0 ? index % 7 != 6 : index < shape.carried;
}

static void generateScanningDemo(const CatalogueShape &shape, const RowSink &sink);

void generateCatalogue(const CatalogueShape &shape, const RowSink &sink)
{
  // Categories, forms, units and ingredients go to the sink before the products that refer to
  // them, and a pharmacy's product goes before its batches, so a sink that checks references finds
  // the target already there.
  for (int k = 0; k < int(sizeof kCategories / sizeof kCategories[0]); ++k) {
    Json c = Json::object();
    c["id"] = stableUuid("category:" + std::to_string(k));
    c["name"] = namedJson(kCategories[k]);
    sink("categories", stamp(c));
  }
  for (int k = 0; k < int(sizeof kForms / sizeof kForms[0]); ++k) {
    Json d = Json::object();
    d["id"] = stableUuid("dosage_form:" + std::to_string(k));
    d["name"] = namedJson(kForms[k]);
    sink("dosage_forms", stamp(d));
  }
  for (int k = 0; k < 5; ++k) {
    Json u = Json::object();
    u["id"] = stableUuid(std::string("unit:") + kUnits[k]);
    u["name"] = kUnits[k];
    sink("units", stamp(u));
  }
  for (int k = 0; k < shape.ingredients; ++k) {
    const Medicine &m = kMedicines[k % kMedicineCount];
    Json a = Json::object();
    a["id"] = ingredientId(k);
    // Past the 30 medicines the names start over with the index added, so number 30 is
    // "Paracetamol 30", and the descriptive columns are left out.
    a["name"] = k < kMedicineCount ? std::string(m.genericEn) : std::string(m.genericEn) + " " + std::to_string(k);
    if (k < kMedicineCount) {
      a["description"] = std::string(m.genericEn) + " (" + m.genericAr + ") is used for " + m.use + ".";
      a["indications_dosage"] = std::string("Adults: as directed for ") + m.use + "; do not exceed the stated daily dose.";
      a["contradictions"] = "Hypersensitivity to the substance.";
      a["side_effects"] = "Nausea, headache and rash in some patients.";
      a["drug_interactions"] = "Ask the pharmacist before combining with other medicines.";
      a["ATCCode"] = m.atc;
      a["pregnancy_category_FDA"] = k % 3 == 0 ? "B" : "C";
      a["lactation"] = "Use with caution while breastfeeding.";
      a["patient_educations"] = "Take with water; keep out of the reach of children.";
    }
    sink("active_ingredients", stamp(a));
  }
  const long long identifiers = shape.identifiers < 0 ? shape.products / 3 : shape.identifiers;
  const int ingredients = std::max(1, shape.ingredients);
  for (int i = 0; i < shape.products; ++i) {
    const int g = i % kMedicineCount;
    const Medicine &m = kMedicines[g];
    const Named &form = kForms[i % 8];
    // The strength changes only after a full round of the 30 medicines: products 0 to 29 have 5,
    // 30 to 59 have 10, and at 300 the list starts again.
    const int strength = kStrengths[(i / kMedicineCount) % 10];
    const std::string strengthText = std::to_string(strength);
    std::string name;
    switch (i % 3) {
    case 0: name = std::string(m.brandAr) + " " + strengthText + " ملغ " + form.ar; break;
    case 1: name = std::string(m.brandEn) + " " + strengthText + " mg " + form.en + " " + std::to_string(10 + i % 3 * 10); break;
    default: name = std::string(m.genericEn) + " " + strengthText + " mg " + form.en; break;
    }
    // Replaces the name for products 0, 6, 12 and so on, so the Arabic names alternate between the
    // generic name and the brand, which stays at 3, 9, 15.
    if (i % 3 == 0 && i % 2 == 0)
      name = std::string(m.genericAr) + " " + strengthText + " " + form.ar;
    const std::string pid = catalogueProductId(i);
    const std::string barcode = barcodeOf(i);
    Json p = Json::object();
    p["id"] = pid;
    p["name"] = name;
    p["description"] = std::string(m.genericEn) + " " + strengthText + " mg, " + form.en;
    p["category_id"] = stableUuid("category:" + std::to_string(g % 8));
    p["dosage_form_id"] = stableUuid("dosage_form:" + std::to_string(i % 8));
    p["price"] = priceOf(i);
    p["product_strips_count"] = 1 + i % 3;
    p["product_pills_count"] = 10;
    p["bar_code"] = barcode;
    if (i % 3 == 0)
      p["qr_code"] = "KVQR" + digits(i, 10);
    // Odd products get one to three further codes: product 1 gets one, 3 gets two and 5 gets
    // three. Each product has the numbers from 3i to 3i + 2 to itself, so two products do not
    // share a code here.
    if (i % 2 == 1) {
      Json alt = Json::array();
      for (int k = 0; k <= (i / 2) % 3; ++k)
        alt.push_back(withCheck("628" + digits(i * 3LL + k, 9)));
      p["alternative_barcodes"] = alt.dump();
    }
    p["company"] = i % 2 ? "Jerusalem Pharmaceuticals" : "Birzeit Pharmaceutical Company";
    p["is_active"] = 1;
    p["status"] = "approved";
    // Products 5, 28, 51 and so on are also the ones whose sell_price is 0 in the pharmacy's row
    // below, so a reference price is there where the pharmacy's own price is missing.
    if (i % 23 == 5) {
      p["reference_sell_price"] = cents(priceOf(i) * 1.1);
      p["reference_price_source"] = "ministry_list";
      p["reference_price_sources"] = 2;
    }
    sink("products", stamp(p));
    // Spreads the identifiers evenly: with 9 products and 3 identifiers the remainders are 0, 3,
    // 6, 0 and so on, and products 0, 3 and 6 fall below 3. A count above the number of products
    // gives one each, not more.
    if ((long long)i * identifiers % std::max(1, shape.products) < identifiers) {
      Json ident = Json::object();
      ident["id"] = stableUuid("product_identifier:" + std::to_string(i));
      ident["product_id"] = pid;
      ident["type"] = "gtin";
      // The GTIN-14 form of a retail barcode, or the case pack's own GTIN.
      ident["value"] = i % 2 ? withCheck("1628" + digits(i, 9)) : gtin14Of(barcode);
      ident["is_primary"] = 0;
      ident["packaging_note"] = i % 2 ? "Case of 12" : "Retail pack";
      sink("product_identifiers", stamp(ident));
    }
    // Ingredient links: combinations share ingredient sets.
    const long long extra = std::max(0LL, (long long)shape.ingredientLinks - shape.products);
    // Each product has a first link, so only links beyond the number of products become second
    // ones, spread as above: 10 products and 14 links give a second one to 0, 3, 5 and 8. A
    // negative setting picks one product in five.
    const bool second = shape.ingredientLinks < 0 ? i % 5 == 0 : (long long)i * extra % std::max(1, shape.products) < extra;
    const int first = shape.ingredients <= kMedicineCount ? g % ingredients : i % ingredients;
    for (int k = 0; k < (second ? 2 : 1); ++k) {
      const int ingredient = k == 0 ? first : (shape.ingredients <= kMedicineCount ? 26 % ingredients : (i * 7 + 1) % ingredients);
      Json l = Json::object();
      l["id"] = stableUuid("product_active_ingredient:" + std::to_string(i) + ":" + std::to_string(k));
      l["product_id"] = pid;
      l["active_ingredient_id"] = ingredientId(ingredient);
      l["strength"] = k == 0 ? strengthText : "65";
      // Forms 2 and 6 are the syrup and the suspension, which take ml; the others take mg.
      l["unit_id"] = stableUuid(std::string("unit:") + kUnits[i % 8 == 2 || i % 8 == 6 ? 1 : 0]);
      sink("product_active_ingredients", stamp(l));
    }
    if (!catalogueCarries(shape, i))
      continue;
    const std::string opId = catalogueOrganizationProductId(shape.organizationId, i);
    Json op = Json::object();
    op["id"] = opId;
    op["organization_id"] = shape.organizationId;
    op["product_id"] = pid;
    op["cost_price"] = costOf(i);
    op["last_purchase_cost"] = costOf(i);
    op["avg_cost_price"] = avgCostOf(i);
    op["sell_price"] = i % 23 == 5 ? 0.0 : priceOf(i);
    if (i % 11 != 0)
      op["reorder_limit"] = 5 + i % 10;
    op["expire_date"] = dayPlus(shape.seedDay, expiryDays(i, 0));
    sink("organization_products", stamp(op));
    for (int b = 0; b < batchesOf(shape, i); ++b) {
      Json batch = Json::object();
      batch["id"] = catalogueBatchId(shape.organizationId, i, b);
      batch["organization_product_id"] = opId;
      batch["organization_id"] = shape.organizationId;
      batch["expire_date"] = dayPlus(shape.seedDay, expiryDays(i, b));
      batch["lot_number"] = "L" + digits(i * 10LL + b, 6);
      batch["gtin"] = gtin14Of(barcode);
      sink("product_batches", stamp(batch));
    }
  }
  // Comes last because the demo rows refer to category 0 and to forms, units and ingredients
  // written above.
  generateScanningDemo(shape, sink);
}

static void generateScanningDemo(const CatalogueShape &shape, const RowSink &sink)
{
  if (!scanningDemoOn(shape))
    return;
  for (const ScanDemo &d : kScanDemo) {
    const std::string pid = scanDemoProductId(d);
    Json p = Json::object();
    p["id"] = pid;
    p["name"] = d.name;
    p["description"] = "Scanning demo product";
    p["category_id"] = stableUuid("category:0");
    p["dosage_form_id"] = stableUuid("dosage_form:" + std::to_string(d.form));
    p["price"] = d.priced ? 12.5 : 0.0;
    p["product_strips_count"] = d.strips;
    p["product_pills_count"] = d.pills;
    if (d.barcode)
      p["bar_code"] = d.barcode;
    if (d.alternative)
      p["alternative_barcodes"] = Json::array({d.alternative}).dump();
    p["company"] = "Kavelo Demo Laboratories";
    p["is_active"] = 1;
    p["status"] = "approved";
    sink("products", stamp(p));
    if (d.identifier) {
      Json ident = Json::object();
      ident["id"] = stableUuid(std::string("product_identifier:scan_demo:") + d.key);
      ident["product_id"] = pid;
      ident["type"] = "gtin";
      ident["value"] = d.identifier;
      ident["is_primary"] = 1;
      ident["packaging_note"] = "Retail pack";
      sink("product_identifiers", stamp(ident));
    }
    if (d.ibuprofen) {
      const std::pair<int, std::string> links[] = {{1, d.ibuprofen}, {28, "30"}};
      int k = 0;
      for (const auto &[ingredient, strength] : links) {
        Json l = Json::object();
        l["id"] = stableUuid(std::string("product_active_ingredient:scan_demo:") + d.key + ":" + std::to_string(k++));
        l["product_id"] = pid;
        l["active_ingredient_id"] = ingredientId(ingredient);
        l["strength"] = strength;
        l["unit_id"] = stableUuid(std::string("unit:") + d.unit);
        sink("product_active_ingredients", stamp(l));
      }
    }
    // Without stock the product stays in the catalogue only, with no pharmacy row and no batch;
    // generateOpeningStock skips the same entries.
    if (d.quantity == 0)
      continue;
    Json op = Json::object();
    op["id"] = scanDemoOpId(shape, d);
    op["organization_id"] = shape.organizationId;
    op["product_id"] = pid;
    op["cost_price"] = 9.0;
    op["last_purchase_cost"] = 9.0;
    op["avg_cost_price"] = 9.0;
    if (d.priced)
      op["sell_price"] = 12.5;
    op["reorder_limit"] = 5;
    op["expire_date"] = dayPlus(shape.seedDay, d.days);
    sink("organization_products", stamp(op));
    const std::string gtin = gtin14Of(d.barcode ? d.barcode : d.identifier ? d.identifier : d.alternative);
    // The sold-out batch goes first and shares its GTIN with the one in stock. For two-batches
    // that gives one code with two expiry dates, 20 and 200 days after the seeding day.
    for (bool soldOut : {true, false}) {
      if (soldOut && d.soldOutDays == 0)
        continue;
      Json batch = Json::object();
      batch["id"] = scanDemoBatchId(shape, d, soldOut);
      batch["organization_product_id"] = scanDemoOpId(shape, d);
      batch["organization_id"] = shape.organizationId;
      batch["expire_date"] = dayPlus(shape.seedDay, soldOut ? d.soldOutDays : d.days);
      batch["lot_number"] = std::string(soldOut ? "SOLD-" : "DEMO-") + d.key;
      batch["gtin"] = gtin;
      sink("product_batches", stamp(batch));
    }
  }
}

void generateOpeningStock(const CatalogueShape &shape, const std::string &mainStorageId,
                          const std::string &secondStorageId, const RowSink &sink)
{
  bool belowZeroDone = false;
  for (int i = 0; i < shape.products; ++i) {
    if (!catalogueCarries(shape, i))
      continue;
    const std::string opId = catalogueOrganizationProductId(shape.organizationId, i);
    // Only the first carried product among 49, 99, 149 and so on is put below zero: 3 out and
    // nothing in leaves it at -3.
    const bool belowZero = !belowZeroDone && i % 50 == 49;
    for (int b = 0; b < batchesOf(shape, i); ++b) {
      auto write = [&](const std::string &storage, const char *type, int quantity, const char *tag) {
        Json mv = Json::object();
        // The tag keeps the ids of the two storages apart, since one batch can have an opening
        // movement in each.
        mv["id"] = stableUuid(std::string("opening_stock:") + tag + ":" + catalogueBatchId(shape.organizationId, i, b));
        mv["organization_id"] = shape.organizationId;
        mv["organization_product_id"] = opId;
        mv["storage_id"] = storage;
        mv["batch_id"] = catalogueBatchId(shape.organizationId, i, b);
        mv["type"] = type;
        mv["quantity"] = std::to_string(quantity);
        char cost[32];
        std::snprintf(cost, sizeof cost, "%.2f", avgCostOf(i));
        mv["cost_price"] = cost;
        mv["expire_date"] = dayPlus(shape.seedDay, expiryDays(i, b));
        // The opening balance of the stock, brought in as capital: no purchase, transfer or count
        // stands behind it, so it carries the bracketed note of an opening balance.
        mv["description"] = kOpeningStockNote;
        sink("organization_product_transactions", stamp(mv));
      };
      if (belowZero) {
        // Sold before the opening count was entered: the product stands below zero.
        write(mainStorageId, "out", 3, "main");
        // Ends the product after this one movement, because the stock of a further batch would
        // lift it above zero again.
        break;
      }
      write(mainStorageId, "in", 10 + i % 40, "main");
      // Product 4 gets 14 in the main storage and 9 in the second for each of its batches. An
      // empty secondStorageId leaves the second movement out.
      if (!secondStorageId.empty() && i % 4 == 0)
        write(secondStorageId, "in", 5 + i % 10, "second");
    }
    belowZeroDone = belowZeroDone || belowZero;
  }
  if (!scanningDemoOn(shape))
    return;
  for (const ScanDemo &d : kScanDemo) {
    if (d.quantity == 0)
      continue;
    auto write = [&](bool soldOut, const char *type, int quantity) {
      Json mv = Json::object();
      mv["id"] = stableUuid(std::string("opening_stock:") + type + ":" + scanDemoBatchId(shape, d, soldOut));
      mv["organization_id"] = shape.organizationId;
      mv["organization_product_id"] = scanDemoOpId(shape, d);
      mv["storage_id"] = mainStorageId;
      mv["batch_id"] = scanDemoBatchId(shape, d, soldOut);
      mv["type"] = type;
      mv["quantity"] = std::to_string(quantity);
      mv["cost_price"] = "9.00";
      mv["expire_date"] = dayPlus(shape.seedDay, soldOut ? d.soldOutDays : d.days);
      mv["description"] = std::string(type) == "in" ? kOpeningStockNote : "Sale";
      sink("organization_product_transactions", stamp(mv));
    };
    // Six in and six out leave a batch that exists but holds no stock. The type is part of the
    // movement id, so the two rows stay distinct.
    if (d.soldOutDays > 0) {
      write(true, "in", 6);
      write(true, "out", 6);
    }
    write(false, "in", d.quantity);
  }
}

void generateMovements(const CatalogueShape &shape, const std::vector<std::string> &storageIds, int movements,
                       const RowSink &sink)
{
  std::vector<int> carried;
  for (int i = 0; i < shape.products; ++i)
    if (catalogueCarries(shape, i))
      carried.push_back(i);
  // Both sizes are used as divisors below, so an empty list must end here.
  if (carried.empty() || storageIds.empty())
    return;
  for (int k = 0; k < movements; ++k) {
    const int i = carried[size_t(k) % carried.size()];
    Json mv = Json::object();
    mv["id"] = stableUuid("movement:" + std::to_string(k));
    mv["organization_id"] = shape.organizationId;
    mv["organization_product_id"] = catalogueOrganizationProductId(shape.organizationId, i);
    // The storage changes after each full round of the carried products: with 3 products and 2
    // storages, movements 0 to 2 go to the first, 3 to 5 to the second and 6 to 8 to the first
    // again.
    mv["storage_id"] = storageIds[size_t(k / carried.size()) % storageIds.size()];
    // Two purchases of 2 are followed by a sale of 1. These rows name no batch, unlike those of
    // the opening stock.
    mv["type"] = k % 3 == 2 ? "out" : "in";
    mv["quantity"] = k % 3 == 2 ? "1" : "2";
    mv["cost_price"] = "4.50";
    mv["expire_date"] = dayPlus(shape.seedDay, 30 + k % 700);
    mv["description"] = k % 3 == 2 ? "Sale" : "Purchase";
    sink("organization_product_transactions", stamp(mv));
  }
}

} // namespace standin
