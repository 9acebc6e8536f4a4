#pragma once
// Country detection: up to three IP-geolocation services asked in turn, then the system language;
// the result selects the interstitial network of the ad controller on the same object, once.
#include <array>
#include <map>
#include <string>
#include <string_view>

#include "platform/fields.h"
#include "platform/frame.h"
#include "platform/web.h"

// A geolocation service's answer, read by key from its JSON object; absent keys stay empty.
struct Country {
  std::string businessName, businessWebsite, city, continent, country, countryCode, ipName, ipType,
      isp, lat, lon, org, query, region, status;
  static Country from(const std::map<std::string, std::string>& json);
};

class reclam_init_country : public dv::Behaviour {
  DV_COMPONENT(reclam_init_country)
 public:
  bool russian_contry_check = false;
  // The services' addresses (scheme and host, no path) and whether to ask them at all.
  std::string country_service_1, country_service_2, country_service_3;
  bool country_lookup = false;

  // A service that connects and never answers counts as failing after this.
  static constexpr float kRequestTimeout = 10;

  void SelectCountry();
  void SelectCountryLanguageDevice();
  dv::Routine DetectCountry1();
  dv::Routine DetectCountry2();
  dv::Routine DetectCountry3();

  void on_create() override;
  void bind(dv::BindingTable& b) override;
  void fields(dv::FieldTable& t) override;

  // One service of the chain (reclam_init_country.cpp).
  struct Step;

 private:
  dv::Routine detect(const Step& step);
  void finish(const Step& step, const dv::WebRequest& request);
};
