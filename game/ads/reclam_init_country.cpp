/*
 * Finds out whether the player is in one of eight markets and tells the hub which interstitial
 * network to use. With country_lookup set, up to three web services are asked in turn, each only
 * after the one before gave no usable answer; if all fail, or the lookup is off, the device
 * language decides. DetectCountry1 to 3 share detect, which waits for the request, and finish,
 * which either selects a network or starts the next step. The differences between services live in
 * the kSteps table.
 */
#include "game/ads/reclam_init_country.h"

#include <algorithm>
#include <memory>

#include "game/ads/reclam_controller.h"
#include "platform/device.h"
#include "platform/log.h"

namespace {

using Markets = std::array<std::string_view, 8>;

// The names each service gives the eight markets of the Russian-market network, compared
// exactly and case-sensitively.
constexpr Markets kCountryNames1{"Russia",  "Kazakhstan", "Uzbekistan", "Kyrgyzstan",
                                 "Armenia", "Belarus",    "Tajikistan", "Turkmenistan"};
// Differs from the first list only in the name for Russia, and an exact comparison needs that
// spelling.
constexpr Markets kCountryNames2{"Russian Federation", "Kazakhstan",  "Uzbekistan",
                                 "Kyrgyzstan",         "Armenia",     "Belarus",
                                 "Tajikistan",         "Turkmenistan"};
constexpr Markets kCountryCodes3{"RU", "KZ", "UZ", "KG", "AM", "BY", "TJ", "TM"};

}  // namespace

// One service of the chain: where to ask, what to read, and what follows a failure.
struct reclam_init_country::Step {
  // A pointer to member, because the address is a field of the component and is read only when the
  // step runs.
  std::string reclam_init_country::*service;
  std::string_view path;
  std::string Country::*field;
  const Markets* markets;
  std::string_view answer_line;
  std::string_view failure_line;
  const char* next;  // the routine started on failure; none: the system language decides
};

// Copies the known keys and ignores others. A missing key leaves its field empty, which matches no
// market.
Country Country::from(const std::map<std::string, std::string>& json) {
  Country c;
  const std::pair<const char*, std::string Country::*> keys[] = {
      {"businessName", &Country::businessName},
      {"businessWebsite", &Country::businessWebsite},
      {"city", &Country::city},
      {"continent", &Country::continent},
      {"country", &Country::country},
      {"countryCode", &Country::countryCode},
      {"ipName", &Country::ipName},
      {"ipType", &Country::ipType},
      {"isp", &Country::isp},
      {"lat", &Country::lat},
      {"lon", &Country::lon},
      {"org", &Country::org},
      {"query", &Country::query},
      {"region", &Country::region},
      {"status", &Country::status},
  };
  for (const auto& [key, field] : keys)
    if (auto it = json.find(key); it != json.end()) c.*field = it->second;
  return c;
}

namespace {

using R = reclam_init_country;
// In the order of asking. Each next names the routine that runs the following entry, so entries
// and DetectCountry numbers must stay in step. The failure lines say in Russian that the next
// detection starts, and the last one that the country could not be determined.
const R::Step kSteps[3] = {
    {&R::country_service_1, "/json", &Country::country, &kCountryNames1,
     "Detect Country system 1: ", "Detect Country system 1: ошибка, запуск определения страны №2",
     "DetectCountry2"},
    {&R::country_service_2, "/", &Country::country, &kCountryNames2, "Detect Country system 2: ",
     "Detect Country system 2: ошибка, запуск определения страны №3", "DetectCountry3"},
    {&R::country_service_3, "/api/json", &Country::countryCode, &kCountryCodes3,
     "Detect Country system 3: ", "Не удалось определить страну / неполадки с интернет-соединением",
     nullptr},
};

}  // namespace

void reclam_init_country::bind(dv::BindingTable& b) {
  DV_METHOD(b, reclam_init_country, SelectCountry);
  DV_METHOD(b, reclam_init_country, SelectCountryLanguageDevice);
  DV_ROUTINE(b, reclam_init_country, DetectCountry1);
  DV_ROUTINE(b, reclam_init_country, DetectCountry2);
  DV_ROUTINE(b, reclam_init_country, DetectCountry3);
}

void reclam_init_country::fields(dv::FieldTable& t) {
  DV_FIELD(t, reclam_init_country, russian_contry_check);
  DV_FIELD(t, reclam_init_country, country_service_1);
  DV_FIELD(t, reclam_init_country, country_service_2);
  DV_FIELD(t, reclam_init_country, country_service_3);
  DV_FIELD(t, reclam_init_country, country_lookup);
}

void reclam_init_country::on_create() {
  if (country_lookup)
    start_routine("DetectCountry1");
  else
    invoke("SelectCountryLanguageDevice", 0);  // at the next frame, as an answer would come
}

// Acts on russian_contry_check, so finish must store the result before calling it. Without the hub
// nothing is selected.
void reclam_init_country::SelectCountry() {
  auto* c = object().get<reclam_controller>();
  if (!c) return;
  if (russian_contry_check)
    c->SelectRU_Advertisements();
  else
    c->SelectEN_Advertisements();
}

// The last resort, using the device language alone; it neither reads nor changes
// russian_contry_check.
void reclam_init_country::SelectCountryLanguageDevice() {
  auto* c = object().get<reclam_controller>();
  if (!c) return;
  if (runtime().device().system_language() == "Russian")
    c->SelectRU_Advertisements();
  else
    c->SelectEN_Advertisements();
}

dv::Routine reclam_init_country::DetectCountry1() { return detect(kSteps[0]); }
dv::Routine reclam_init_country::DetectCountry2() { return detect(kSteps[1]); }
dv::Routine reclam_init_country::DetectCountry3() { return detect(kSteps[2]); }

// The step is taken by reference and used again after the waits. That holds because kSteps lives
// as long as the program; a temporary step would be gone by then.
dv::Routine reclam_init_country::detect(const Step& step) {
  // The service field and the path are joined as they are, with no separator added. The local
  // pointer keeps the request alive across the waits.
  std::shared_ptr<dv::WebRequest> request =
      runtime().web().get(this->*step.service + std::string(step.path), kRequestTimeout);
  while (!request->done) co_await dv::seconds(0);
  finish(step, *request);
}

void reclam_init_country::finish(const Step& step, const dv::WebRequest& request) {
  // A body that is not a JSON object is no answer either: the next service is asked.
  auto json = request.network_error ? std::nullopt : dv::parse_flat_json(request.text);
  // Only a network error or an unreadable body moves on to the next service. A readable answer
  // without the wanted field counts as an answer: the value is empty, no market matches, and the
  // international network is chosen.
  if (!json) {
    log().info(std::string(step.failure_line));
    // Null only in the third step, so the chain ends there with the device language.
    if (step.next)
      start_routine(step.next);
    else
      SelectCountryLanguageDevice();
    return;
  }
  const std::string value = Country::from(*json).*step.field;
  log().info(std::string(step.answer_line) + value);
  // From the first service, "Armenia" is in the list and selects the Russian-market network, while
  // "Germany" is not and selects the international one. "Russian Federation" would match only in
  // the second step, and "RU" only in the third.
  russian_contry_check =
      std::find(step.markets->begin(), step.markets->end(), value) != step.markets->end();
  SelectCountry();
}
