// Country detection over the real web client against local services started here: the lists and
// their edge cases, statuses, bodies that are not JSON or far too long, a closed port, a service
// that never answers or drips, and TLS with a certificate made for the test.
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/web/curl_web.h"
#include "tests/ads/ads_world.h"

namespace dv::test {
namespace {

using Clock = std::chrono::steady_clock;

// A port nobody listens on.
int closed_port() {
  // The port stays 0 in the address, which lets the system pick a free one; getsockname then tells
  // which. The socket never listens and is closed before returning, so a connection to that port
  // is refused at once instead of waiting for a timeout.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  close(fd);
  return ntohs(a.sin_port);
}

// What one service does when asked.
struct Answer {
  // json sends the body with the usual success status, and status sends the code with the body if
  // there is one. The other three ignore the body: hang sends nothing, drip sends a fixed text
  // slowly and huge sends a very long one.
  enum Kind { json, status, hang, drip, huge } kind;
  std::string body;
  int code;
  // The defaults let a test write {kind} alone, and let the array in Services start out as empty
  // JSON answers.
  Answer(Kind k = json, std::string b = {}, int c = 200) : kind(k), body(std::move(b)), code(c) {}
};

// Has no limit of its own, so the server's thread must already be started. Callers wait here so
// that no request, and no stop, comes before the server is up.
void wait_running(httplib::Server& s) {
  while (!s.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// One local server standing in for the three services at three prefixes.
class Services {
 public:
  // Without an argument the class owns a plain server; with one it borrows it, which is how the
  // TLS test passes its own. A borrowed server must outlive this object, whose destructor still
  // stops it.
  explicit Services(httplib::Server* server = nullptr)
      : owned_(server ? nullptr : std::make_unique<httplib::Server>()),
        server_(server ? server : owned_.get()) {
    const std::pair<int, const char*> routes[] = {
        {0, "/json"}, {1, "/two/"}, {2, "/three/api/json"}};
    // The index is copied into each handler, while the answer is looked up when the request
    // arrives. A test can therefore set answers after construction, as long as it does so before
    // the request.
    for (auto [i, path] : routes)
      server_->Get(path, [this, i = i](const httplib::Request&, httplib::Response& res) {
        ++asked[i];
        serve(answers[i], res);
      });
    // Binding comes before the thread starts, so the port is known by the time base() needs it,
    // and letting the system choose keeps parallel runs apart.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    wait_running(*server_);
  }
  ~Services() {
    // The flag goes up first, to release handlers still looping in hang or drip. Without it the
    // join below would wait for a handler that never returns.
    stopping_ = true;
    server_->stop();
    thread_.join();
  }
  // Gives only the start of an address. The route for service 2 is "/two/" and for service 3
  // "/three/api/json", so the rest of the path has to come from the code that makes the request.
  std::string base(int i, const char* scheme = "http") const {
    static const char* prefixes[] = {"", "/two", "/three"};
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + prefixes[i];
  }
  Answer answers[3];
  // Counted on the server's threads and read on the test's, hence atomic.
  std::atomic<int> asked[3] = {0, 0, 0};

 private:
  void serve(const Answer& a, httplib::Response& res) {
    switch (a.kind) {
      case Answer::json:
        res.set_content(a.body, "application/json");
        break;
      case Answer::status:
        res.status = a.code;
        if (!a.body.empty()) res.set_content(a.body, "application/json");
        break;
      case Answer::hang:
        while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        break;
      case Answer::drip:
        // One byte every 400 ms, for a text of over 50 bytes, takes more than 20 seconds. Data
        // keeps arriving all that time, so a limit on silence alone would not end the request.
        res.set_chunked_content_provider(
            "application/json", [this](std::size_t, httplib::DataSink& sink) {
              const char* body = "{\"country\": \"Russia\", \"padding\": \"..................\"}";
              for (const char* p = body; *p && !stopping_; ++p) {
                sink.write(p, 1);
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
              }
              sink.done();
              return true;
            });
        break;
      case Answer::huge:
        // Well-formed JSON with a country in it, so its length is the only reason to turn it down.
        res.set_content("{\"country\": \"" + std::string(10 * 1024 * 1024, 'x') + "\"}",
                        "application/json");
        break;
    }
  }
  std::unique_ptr<httplib::Server> owned_;
  httplib::Server* server_;
  int port_ = 0;
  std::thread thread_;
  // Read by the handlers while the destructor writes it. The server thread starts in the
  // constructor's body, when this member is already initialised.
  std::atomic<bool> stopping_{false};
};

// Here none means that no network was selected before detect() ran out of time.
enum class Network { international, russian_market, none };

// Joins the simulated ad networks to the real web client, so that only the country lookup leaves
// the process, and only to local addresses. Each case makes a new one, so calls and log lines
// start from nothing.
struct CountryWorld {
  AdsWorld w;
  std::unique_ptr<CurlWeb> web;
  explicit CountryWorld(CurlWebSettings settings = {}) {
    web = std::make_unique<CurlWeb>(w.h.rt, std::move(settings));
    w.h.rt.use({.web = web.get()});
  }
  // The client was built on the runtime inside w, so it has to go first.
  ~CountryWorld() { web.reset(); }
  // Builds the ads object on these addresses and runs frames until a network is selected, as
  // many as real time allows.
  Network detect(const std::string& s1, const std::string& s2, const std::string& s3,
                 const std::string& language = "English") {
    // Set before the scene is built, because the language decides when no service answers.
    w.h.device().language = language;
    w.h.build([&](Scene& s) {
      Object& o = s.create("ads");
      o.add<reclam_controller>()._video = "video";
      o.add<reclam_contr_en>()._adUnitId = "en-unit";
      o.add<Reclam_contr_ru>().adUnitId = "ru-unit";
      auto& c = o.add<reclam_init_country>();
      c.country_service_1 = s1;
      c.country_service_2 = s2;
      c.country_service_3 = s3;
      c.country_lookup = true;
      w.ads = &o;
    });
    // The services are tried one after another and each may take 10 s to fail, so three failures
    // need about 30 s and still fit.
    const auto end = Clock::now() + std::chrono::seconds(45);
    while (Clock::now() < end) {
      w.h.frames(1);
      // The choice is read from the simulated networks' list of calls: a load on the international
      // network or a create on the Russian one shows which was picked.
      const bool en = w.calls("international load") > 0, ru = w.calls("russian_market create") > 0;
      if (en || ru) {
        w.h.frames(30);  // and nothing more is selected after
        // Half a second of further frames has passed by now, so a second selection, on either
        // network, would bring this sum above 1.
        EXPECT_EQ(w.calls("international load") + w.calls("russian_market create"), 1);
        return en ? Network::international : Network::russian_market;
      }
      // Frames advance game time only. The sleep gives the real connection time to make progress
      // between them.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return Network::none;
  }
};

// The key is a parameter because the third service is matched on "countryCode". Values go in
// unescaped, so they must not contain quotes.
std::string country(const std::string& key, const std::string& value) {
  return "{\"status\": \"success\", \"" + key + "\": \"" + value + "\", \"lat\": 55.75}";
}

// The same name can count for one service and not for another: "Russia" selects the Russian
// network from service 1 but not from service 2, which expects "Russian Federation". Case matters
// as well, as "russia" and "ru" show.
TEST(CountryDetection, EachServiceMatchesItsOwnListExactly) {
  const std::string nowhere = "http://127.0.0.1:" + std::to_string(closed_port());
  struct Case {
    int service;  // the one that answers; those before it are unreachable
    std::string body;
    Network expected;
  } cases[] = {
      {0, country("country", "Russia"), Network::russian_market},
      {0, country("country", "Kazakhstan"), Network::russian_market},
      {0, country("country", "Russian Federation"), Network::international},
      {0, country("country", "russia"), Network::international},
      {0, country("country", "Germany"), Network::international},
      {1, country("country", "Russian Federation"), Network::russian_market},
      {1, country("country", "Russia"), Network::international},
      {1, country("country", "Turkmenistan"), Network::russian_market},
      {2, country("countryCode", "KZ"), Network::russian_market},
      {2, country("countryCode", "ru"), Network::international},
      {2, country("country", "Russia"), Network::international},  // step 3 reads the code
  };
  for (const auto& k : cases) {
    Services services;
    services.answers[k.service] = {Answer::json, k.body};
    CountryWorld cw;
    std::string base[3];
    // With service 1 as the one that answers, base[0] is the closed port while base[1] and base[2]
    // reach the server. The later services stay reachable so that an unwanted request to them
    // would be counted.
    for (int i = 0; i < 3; ++i) base[i] = i < k.service ? nowhere : services.base(i);
    EXPECT_EQ(cw.detect(base[0], base[1], base[2]), k.expected)
        << "service " << k.service + 1 << ": " << k.body;
    for (int i = k.service + 1; i < 3; ++i) EXPECT_EQ(services.asked[i], 0) << "not asked further";
  }
}

// Any JSON object ends the search, even one without a country or with status 500, and the result
// is then international. A missing body, other text, an array or an overlong body passes the
// question on to service 2.
TEST(CountryDetection, AnAnswerIsReadWhateverItsStatusButABodyThatIsNoObjectMovesOn) {
  struct Case {
    const char* name;
    Answer first;
    Network expected;
    bool second_asked;
  } cases[] = {
      {"a failure status reported in JSON, no country",
       {Answer::json, "{\"status\": \"fail\", \"message\": \"reserved range\"}"},
       Network::international,
       false},
      {"an error status with a JSON body",
       {Answer::status, "{\"status\": \"fail\"}", 500},
       Network::international,
       false},
      {"an error status without a body", {Answer::status, "", 404}, Network::russian_market, true},
      {"a body that is not JSON",
       {Answer::json, "<html>busy</html>"},
       Network::russian_market,
       true},
      {"a JSON array", {Answer::json, "[\"Russia\"]"}, Network::russian_market, true},
      {"a body of 10 MB", {Answer::huge}, Network::russian_market, true},
  };
  for (const auto& k : cases) {
    Services services;
    services.answers[0] = k.first;
    // This answer selects the Russian network, so moving on to service 2 changes the result as
    // well as the request count.
    services.answers[1] = {Answer::json, country("country", "Russian Federation")};
    CountryWorld cw;
    EXPECT_EQ(cw.detect(services.base(0), services.base(1), services.base(2)), k.expected)
        << k.name;
    EXPECT_EQ(services.asked[1] > 0, k.second_asked) << k.name;
  }
}

TEST(CountryDetection, WithNoServiceReachableTheSystemLanguageDecides) {
  const std::string nowhere = "http://127.0.0.1:" + std::to_string(closed_port());
  // Only "Russian" leads to the Russian network; the related languages in the table go to the
  // international one.
  for (auto [language, expected] : {std::pair{"Russian", Network::russian_market},
                                    std::pair{"Belarusian", Network::international},
                                    std::pair{"Ukrainian", Network::international},
                                    std::pair{"English", Network::international}}) {
    CountryWorld cw;
    EXPECT_EQ(cw.detect(nowhere, nowhere, nowhere, language), expected) << language;
    EXPECT_TRUE(cw.w.logged("Detect Country system 1: ошибка, запуск определения страны №2"));
    EXPECT_TRUE(cw.w.logged("Не удалось определить страну / неполадки с интернет-соединением"));
  }
}

// A service that takes the connection and then never finishes counts as failing after 10 s.
TEST(CountryDetection, AServiceThatNeverFinishesTimesOutAndTheNextDecides) {
  // hang tests a service that stays silent, drip one that keeps sending but too slowly. Both must
  // be given up on by total time.
  for (auto kind : {Answer::hang, Answer::drip}) {
    Services services;
    services.answers[0] = {kind};
    services.answers[1] = {Answer::json, country("country", "Belarus")};
    CountryWorld cw;
    const auto start = Clock::now();
    EXPECT_EQ(cw.detect(services.base(0), services.base(1), services.base(2)),
              Network::russian_market);
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    // Half a second below the 10 s limit allows for timer slack. The upper bound is under the time
    // the dripped text needs in full, so passing it shows that the request was cut off.
    EXPECT_GE(took, 9.5);
    EXPECT_LT(took, 20);
  }
}

// ---- TLS --------------------------------------------------------------------------------------

struct Certificate {
  // The process number in the name keeps test runs side by side from sharing files. This member is
  // declared before cert and key, whose initialisers use it.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("drivolta-tls-" + std::to_string(::getpid()));
  std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
  bool made = false;
  Certificate() {
    std::filesystem::create_directories(dir);
    // A self-signed certificate with an unencrypted key, so nothing asks for a password. The
    // address is also given as an alternative name because the client connects by IP and checks
    // the certificate against that.
    const std::string cmd =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout " +
        key + " -out " + cert + " >/dev/null 2>&1";
    // A missing openssl or a failed run gives a nonzero result, and the TLS test is then skipped.
    made = std::system(cmd.c_str()) == 0;
  }
  ~Certificate() { std::filesystem::remove_all(dir); }
};

TEST(CountryDetection, TlsIsReadWithATrustedCertificateAndFailsWithAnUnknownOne) {
  Certificate c;
  if (!c.made) GTEST_SKIP() << "openssl could not make a certificate";
  for (bool trusted : {true, false}) {
    // Declared before services, which borrows it, so it is destroyed after them.
    httplib::SSLServer tls(c.cert.c_str(), c.key.c_str());
    ASSERT_TRUE(tls.is_valid());
    Services services(&tls);
    services.answers[0] = {Answer::json, country("country", "Armenia")};
    services.answers[1] = {Answer::json, country("country", "Germany")};
    CurlWebSettings settings;
    // The certificate signed itself, so naming it as the authority is enough to trust it. In the
    // other round all three addresses fail, since they share this server, and the English system
    // language gives international.
    if (trusted) settings.ca_file = c.cert;
    CountryWorld cw(settings);
    EXPECT_EQ(
        cw.detect(services.base(0, "https"), services.base(1, "https"), services.base(2, "https")),
        trusted ? Network::russian_market : Network::international);
    // The network alone does not tell whether service 1 was read; this log line does.
    EXPECT_EQ(cw.w.logged("Detect Country system 1: Armenia"), trusted);
  }
}

// ---- The web client on its own ------------------------------------------------------------

TEST(CurlWeb, AStatusIsAnAnswerAndRedirectsStopAfterThree) {
  httplib::Server server;
  server.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    // Each hop redirects to the next lower number, so /hop/3 arrives after exactly three redirects
    // and /hop/4 would need a fourth.
    int n = std::stoi(req.matches[1]);
    if (n == 0)
      res.set_content("arrived", "text/plain");
    else
      res.set_redirect("/hop/" + std::to_string(n - 1));
  });
  server.Get("/teapot", [](const httplib::Request&, httplib::Response& res) { res.status = 418; });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread t([&] { server.listen_after_bind(); });
  wait_running(server);
  {
    // Harness and client live in this inner block so that they are gone before the server is
    // stopped.
    Harness h;
    CurlWeb web(h.rt);
    h.build([](Scene& s) { s.create("x"); });
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    auto three = web.get(base + "/hop/3"), four = web.get(base + "/hop/4"),
         teapot = web.get(base + "/teapot");
    const auto end = Clock::now() + std::chrono::seconds(10);
    // All three requests run side by side within one limit of 10 s, and frames must keep running
    // for their results to be delivered.
    while (!(three->done && four->done && teapot->done) && Clock::now() < end) {
      h.frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(three->network_error);
    EXPECT_EQ(three->text, "arrived");
    EXPECT_TRUE(four->network_error) << "a fourth redirect is refused";
    EXPECT_FALSE(teapot->network_error);
    EXPECT_EQ(teapot->status, 418);
  }
  server.stop();
  t.join();
}

TEST(CurlWeb, NoRequestOutlivesItsSceneOrItsHolders) {
  Services services;
  services.answers[0] = {Answer::hang};
  Harness h;
  CurlWeb web(h.rt);
  h.build([](Scene& s) { s.create("x"); });
  auto kept = web.get(services.base(0) + "/json");
  // The only handle to this request is dropped at once, while kept holds on to the other, so both
  // ways of abandoning a request are covered.
  web.get(services.base(0) + "/json").reset();
  h.build([](Scene& s) { s.create("y"); });  // a new scene
  // Shorter than the client's 10 s limit, so the count can only reach zero here by cancelling, not
  // by timing out.
  const auto end = Clock::now() + std::chrono::seconds(5);
  while (web.in_flight() > 0 && Clock::now() < end) {
    h.frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(web.in_flight(), 0u);
  // Two more frames give a late answer the chance to show up before the check.
  h.frames(2);
  EXPECT_FALSE(kept->done) << "the old scene's request is never answered";
}

}  // namespace
}  // namespace dv::test
