// The console set-up forms' checks. The key material lives only in the form's state until its
// connect action is sent.

const PRIVATE_KEY_HEADER = /^-----BEGIN (?:EC )?PRIVATE KEY-----\s*$/m;
const KEY_FILE_NAME = /^AuthKey_([A-Za-z0-9]{10})\.p8$/;
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const PACKAGE_NAME = /^[A-Za-z]\w*(\.[A-Za-z]\w*)+$/;

export interface AscKeyFile {
  fileName: string;
  pem: string;
  keyId?: string;
}

// A dropped or found .p8 file: refused without a private key header; its name may give the key ID.
export function readAscKeyFile(fileName: string, text: string): AscKeyFile | { error: string } {
  if (!PRIVATE_KEY_HEADER.test(text)) {
    return { error: `${fileName} isn't a private key. Download the .p8 again from App Store Connect.` };
  }
  const m = KEY_FILE_NAME.exec(fileName);
  return { fileName, pem: text, keyId: m ? m[1].toUpperCase() : undefined };
}

export interface AscForm {
  key: AscKeyFile | null;
  keyId: string;
  issuerId: string;
  label: string;
}

export function ascFormErrors(form: AscForm): string[] {
  const errors: string[] = [];
  const keyId = form.keyId.trim();
  const issuer = form.issuerId.trim();
  if (!form.key) errors.push("Drop your AuthKey_….p8 file here first.");
  if (keyId === "") errors.push("Enter the 10-character key ID, or drop the .p8 file to fill it in.");
  else if (!/^[A-Za-z0-9]{10}$/.test(keyId)) errors.push("Key ID is 10 letters and digits, like ABC123DEFG.");
  if (issuer === "") errors.push("Paste the Issuer ID shown above the keys table in App Store Connect.");
  else if (!UUID.test(issuer)) {
    errors.push("Issuer ID is a UUID like 57246542-96fe-1a63-e053-0824d011072a. Copy it again from App Store Connect.");
  }
  return errors;
}

export function ascConnectAction(form: AscForm) {
  const credentials: Record<string, unknown> = {
    store: "apple",
    keyId: form.keyId.trim(),
    issuerId: form.issuerId.trim(),
    privateKeyPem: form.key?.pem ?? "",
  };
  if (form.label.trim() !== "") credentials.label = form.label.trim();
  return { type: "console.connect", store: "apple", credentials };
}

export interface PlayKeyFile {
  json: string;
  clientEmail: string;
  projectId: string | null;
}

export function readPlayKeyFile(text: string): PlayKeyFile | { error: string } {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return { error: "That file isn't valid JSON. Download the key again from Google Cloud › Service accounts › Keys." };
  }
  if (!parsed || typeof parsed !== "object" || Array.isArray(parsed)) return { error: "That JSON isn't a service account key." };
  const o = parsed as Record<string, unknown>;
  if (o.type !== "service_account" || typeof o.client_email !== "string") {
    return { error: 'Use a service account key file (it contains "type": "service_account").' };
  }
  return { json: text, clientEmail: o.client_email, projectId: typeof o.project_id === "string" ? o.project_id : null };
}

export function packageNames(text: string): string[] {
  return text.split(/[\r\n,]+/).map((s) => s.trim()).filter((s) => s !== "");
}

export function isPackageName(name: string): boolean {
  return PACKAGE_NAME.test(name);
}

export function playFormErrors(key: PlayKeyFile | null, packages: string): string[] {
  const errors: string[] = [];
  if (!key) errors.push("Drop the service account .json key first.");
  const names = packageNames(packages);
  if (names.length === 0) errors.push("Add at least one package name, like com.example.app.");
  const bad = names.filter((n) => !isPackageName(n));
  if (bad.length > 0) errors.push(`These don't look like package names: ${bad.join(", ")}`);
  return errors;
}

export function playConnectAction(key: PlayKeyFile, packages: string, label: string) {
  const credentials: Record<string, unknown> = {
    store: "google",
    serviceAccountJson: key.json,
    packageNames: packageNames(packages),
  };
  if (label.trim() !== "") credentials.label = label.trim();
  return { type: "console.connect", store: "google", credentials };
}
