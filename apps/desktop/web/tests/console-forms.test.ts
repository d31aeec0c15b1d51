import { describe, expect, it } from "vitest";
import { ascConnectAction, ascFormErrors, playFormErrors, readAscKeyFile, readPlayKeyFile } from "../src/lib/console-forms";

const consolePem = "-----BEGIN PRIVATE KEY-----\nMIGT\n-----END PRIVATE KEY-----\n";

describe("App Store Connect form", () => {
  it("a key file named AuthKey_<id>.p8 fills the key ID; one without a key header is refused", () => {
    expect(readAscKeyFile("AuthKey_abc123defg.p8", consolePem)).toMatchObject({ keyId: "ABC123DEFG" });
    expect(readAscKeyFile("key.p8", "-----BEGIN EC PRIVATE KEY-----\nx")).toMatchObject({ keyId: undefined });
    expect(readAscKeyFile("notes.p8", "hello")).toEqual({
      error: "notes.p8 isn't a private key. Download the .p8 again from App Store Connect.",
    });
  });

  it.each([
    [{ key: null, keyId: "", issuerId: "", label: "" }, [
      "Drop your AuthKey_….p8 file here first.",
      "Enter the 10-character key ID, or drop the .p8 file to fill it in.",
      "Paste the Issuer ID shown above the keys table in App Store Connect.",
    ]],
    [{ key: { fileName: "k.p8", pem: consolePem }, keyId: "ABC", issuerId: "nope", label: "" }, [
      "Key ID is 10 letters and digits, like ABC123DEFG.",
      "Issuer ID is a UUID like 57246542-96fe-1a63-e053-0824d011072a. Copy it again from App Store Connect.",
    ]],
    [{ key: { fileName: "k.p8", pem: consolePem }, keyId: " ABC123DEFG ", issuerId: "57246542-96FE-1a63-e053-0824d011072a", label: "" }, []],
  ])("checks every field at once (%#)", (form, errors) => {
    expect(ascFormErrors(form)).toEqual(errors);
  });

  it("sends the trimmed values, the label only when given", () => {
    const action = ascConnectAction({ key: { fileName: "k.p8", pem: consolePem }, keyId: " ABC123DEFG", issuerId: "u ", label: "  " });
    expect(action).toEqual({
      type: "console.connect",
      store: "apple",
      credentials: { store: "apple", keyId: "ABC123DEFG", issuerId: "u", privateKeyPem: consolePem },
    });
  });
});

describe("Google Play Console form", () => {
  it.each([
    ["{", "That file isn't valid JSON. Download the key again from Google Cloud › Service accounts › Keys."],
    ["[1]", "That JSON isn't a service account key."],
    ['{"type":"user"}', 'Use a service account key file (it contains "type": "service_account").'],
  ])("refuses %s", (text, error) => {
    expect(readPlayKeyFile(text)).toEqual({ error });
  });

  it("checks the package names", () => {
    const key = readPlayKeyFile('{"type":"service_account","client_email":"a@b.iam","project_id":"p"}');
    expect(key).toMatchObject({ clientEmail: "a@b.iam", projectId: "p" });
    expect(playFormErrors(null, "")).toEqual([
      "Drop the service account .json key first.",
      "Add at least one package name, like com.example.app.",
    ]);
    expect(playFormErrors(key as never, "com.example.app,\n9bad.name, single")).toEqual([
      "These don't look like package names: 9bad.name, single",
    ]);
  });
});
