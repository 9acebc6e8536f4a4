#pragma once
// The video network's load and show listeners, wired to a behaviour's handlers: the interstitial
// and the rewarded placement hear the same notices through handlers of the same names.
#include <string>
#include <utility>

#include "platform/ads.h"

template <class B>
dv::VideoAdsNetwork::LoadListener video_load_listener(B& b) {
  dv::VideoAdsNetwork::LoadListener l;
  l.receiver = b;
  l.loaded = [&b](std::string p) { b.on_video_loaded(p); };
  l.failed = [&b](std::string p, std::string e, std::string m) { b.on_video_load_failed(p, e, m); };
  return l;
}

template <class B>
dv::VideoAdsNetwork::ShowListener video_show_listener(B& b) {
  dv::VideoAdsNetwork::ShowListener l;
  l.receiver = b;
  l.failed = [&b](std::string p, std::string e, std::string m) { b.on_video_show_failed(p, e, m); };
  l.started = [&b](std::string p) { b.on_video_show_started(p); };
  l.clicked = [&b](std::string p) { b.on_video_show_clicked(p); };
  l.complete = [&b](std::string p, dv::ShowCompletion s) { b.on_video_show_complete(p, s); };
  return l;
}
